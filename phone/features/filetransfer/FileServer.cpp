#include "phone/features/filetransfer/FileServer.h"

#include <netinet/in.h>

#include <string>

#include "phone/features/filetransfer/FileSession.h"
#include "phone/features/filetransfer/FileTransfer.h"
#include "phone/features/filetransfer/FileTransferRegistry.h"
#include "phone/features/filetransfer/PhoneFileLink.h"
#include "platform/log/Log.h"

FileServer::FileServer(const FileServerLimits& limits)
    : limits_(limits),
      named_(limits.perAddress, limits.total),
      server_({"File Server", limits.perAddress, limits.total},
              [this](boost::asio::io_context& io) {
                return std::make_shared<FileSession>(io, this, limits_.idle, limits_.firstHead);
              },
              [](ServedConnection& connection) {
                boost::system::error_code error;
                const auto peer = connection.Socket().remote_endpoint(error);
                const bool phone = !error && peer.address().is_v4() &&
                                   PhoneFileLink::IsLoggedInPhone(Ipv4Address(peer.address().to_v4().to_uint()));
                return phone ? std::string() : std::string("not the logged-in phone");
              }) {}

FileServer::~FileServer() = default;

bool FileServer::Init(int threadCount, uint16_t port) { return server_.Start(threadCount, INADDR_ANY, port); }

uint16_t FileServer::LocalPort() const { return server_.LocalPort(); }

std::shared_ptr<FileTransfer> FileServer::Registered(const std::string& key) {
  std::shared_ptr<FileTransfer> transfer = FileTransferRegistry::GetInstance()->Find(key);
  uint64_t skipped = 0;
  if (!transfer && RefusalLog().Admit(skipped)) {
    CLOG(WARNING) << "a frame names no transfer of the phone; its connection is closed (" << skipped
                  << " such lines left out before)";
  }
  return transfer;
}

bool FileServer::TakeWriter(const std::shared_ptr<FileTransfer>& transfer, uint64_t connection) {
  if (transfer->TakeWriter(connection)) {
    return true;
  }
  uint64_t skipped = 0;
  if (RefusalLog().Admit(skipped)) {
    CLOG(WARNING) << "a frame names a transfer that another connection writes; its connection is closed ("
                  << skipped << " such lines left out before)";
  }
  return false;
}

std::unique_ptr<ConnectionGate::Ticket> FileServer::NamedPlace(const std::string& address) {
  std::unique_ptr<ConnectionGate::Ticket> place = named_.Enter(address);
  uint64_t skipped = 0;
  if (!place && RefusalLog().Admit(skipped)) {
    CLOG(WARNING) << "closed a connection from " << address << " that named a transfer: " << named_.Open()
                  << " such open already (" << skipped << " such lines left out before)";
  }
  return place;
}

void FileServer::BadFrame() {
  uint64_t skipped = 0;
  if (RefusalLog().Admit(skipped)) {
    CLOG(ERROR) << "FileSession::HandleReadHead" << " incorrect length info." << " (" << skipped
                << " such lines left out before)";
  }
}

bool FileServer::WriteData(const uint8_t* buffer, std::size_t length, const std::string& key,
                           const std::shared_ptr<FileTransfer>& transfer, uint64_t connection) {
  if (!transfer->Write(connection, buffer, length)) {
    return false;
  }
  if (transfer->IsComplete()) {
    transfer->Close();
    FileTransferRegistry::GetInstance()->Remove(key, transfer);
  }
  return true;
}

void FileServer::CloseTransfer(const std::string& key, const std::shared_ptr<FileTransfer>& transfer,
                               uint64_t connection) {
  if (transfer->EndWriting(connection)) {
    FileTransferRegistry::GetInstance()->Remove(key, transfer);
  }
}
