#include "phone/features/filetransfer/FileServer.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <thread>
#include <vector>

#include "core/net/ListeningAcceptor.h"
#include "phone/features/filetransfer/FileSession.h"
#include "phone/features/filetransfer/FileTransfer.h"
#include "phone/features/filetransfer/FileTransferRegistry.h"
#include "phone/features/filetransfer/PhoneFileLink.h"
#include "platform/log/Log.h"

using boost::asio::ip::tcp;

struct FileServer::Impl {
  Impl() : work(service.get_executor()), acceptor(service), backoff(service) {}

  boost::asio::io_context service;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
  tcp::acceptor acceptor;
  boost::asio::steady_timer backoff;
  std::vector<std::thread> threads;
};

FileServer::FileServer(const FileServerLimits& limits)
    : limits_(limits),
      gate_(limits.perAddress, limits.total),
      named_(limits.perAddress, limits.total),
      impl_(std::make_unique<Impl>()) {}

FileServer::~FileServer() {
  impl_->work.reset();
  impl_->service.stop();
  for (std::thread& thread : impl_->threads) {
    thread.join();
  }
}

bool FileServer::Init(int threadCount, uint16_t port) {
  if (impl_->acceptor.is_open()) {
    return true;
  }
  // Called again after the port was taken: the threads of the first call serve on.
  while (impl_->threads.size() < static_cast<std::size_t>(threadCount)) {
    impl_->threads.emplace_back([this] { impl_->service.run(); });
  }
  CLOG(INFO) << "File Server Init: port is " << port;
  std::string error;
  if (!ListeningAcceptor::Open(impl_->acceptor, {tcp::v4(), port}, error)) {
    CLOG(ERROR) << "File Server Start Error : " << error;
    return false;
  }
  boost::asio::post(impl_->service, [this] { StartAccept(); });
  return true;
}

uint16_t FileServer::LocalPort() const {
  return ListeningAcceptor::LocalPort(impl_->acceptor);
}

void FileServer::StartAccept() {
  auto session = std::make_shared<FileSession>(impl_->service, this, limits_.idle, limits_.firstHead);
  impl_->acceptor.async_accept(session->Socket(), [this, session](const boost::system::error_code& error) {
    HandleAccept(session, !error);
  });
}

void FileServer::HandleAccept(const std::shared_ptr<FileSession>& session, bool accepted) {
  if (!impl_->acceptor.is_open()) {
    return;
  }
  uint64_t skipped = 0;
  if (!accepted) {
    // Out of descriptors the connection stays queued: accepting again at once would only spin.
    if (refusalLog_.Admit(skipped)) {
      CLOG(WARNING) << "accept failed (" << skipped << " such lines left out before)";
    }
    AcceptAgainLater();
    return;
  }
  boost::system::error_code peerError;
  const tcp::endpoint peer = session->Socket().remote_endpoint(peerError);
  const Ipv4Address peerIp =
      peerError || !peer.address().is_v4() ? Ipv4Address() : Ipv4Address(peer.address().to_v4().to_uint());
  std::unique_ptr<ConnectionGate::Ticket> ticket;
  if (!peerError && PhoneFileLink::IsLoggedInPhone(peerIp)) {
    ticket = gate_.Enter(peerIp.ToString());
    if (!ticket && refusalLog_.Admit(skipped)) {
      CLOG(WARNING) << "refused a connection from " << peerIp << ": " << gate_.Open() << " open already ("
                    << skipped << " such lines left out before)";
    }
  } else if (refusalLog_.Admit(skipped)) {
    CLOG(WARNING) << "closed a connection from " << peerIp << ", not the logged-in phone (" << skipped
                  << " such lines left out before)";
  }
  if (ticket) {
    session->Start(std::move(ticket));
  } else {
    session->Reset();
  }
  StartAccept();
}

void FileServer::AcceptAgainLater() {
  impl_->backoff.expires_after(kAcceptBackoff);
  impl_->backoff.async_wait([this](const boost::system::error_code& error) {
    if (!error && impl_->acceptor.is_open()) {
      StartAccept();
    }
  });
}

std::shared_ptr<FileTransfer> FileServer::Registered(const std::string& key) {
  std::shared_ptr<FileTransfer> transfer = FileTransferRegistry::GetInstance()->Find(key);
  uint64_t skipped = 0;
  if (!transfer && refusalLog_.Admit(skipped)) {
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
  if (refusalLog_.Admit(skipped)) {
    CLOG(WARNING) << "a frame names a transfer that another connection writes; its connection is closed ("
                  << skipped << " such lines left out before)";
  }
  return false;
}

std::unique_ptr<ConnectionGate::Ticket> FileServer::NamedPlace(const std::string& address) {
  std::unique_ptr<ConnectionGate::Ticket> place = named_.Enter(address);
  uint64_t skipped = 0;
  if (!place && refusalLog_.Admit(skipped)) {
    CLOG(WARNING) << "closed a connection from " << address << " that named a transfer: " << named_.Open()
                  << " such open already (" << skipped << " such lines left out before)";
  }
  return place;
}

void FileServer::BadFrame() {
  uint64_t skipped = 0;
  if (refusalLog_.Admit(skipped)) {
    CLOG(ERROR) << "FileSession::HandleReadHead" << " incorrect length info." << " (" << skipped
                << " such lines left out before)";
  }
}

void FileServer::WriteData(const uint8_t* buffer, std::size_t length, const std::string& key,
                           const std::shared_ptr<FileTransfer>& transfer) {
  transfer->Write(buffer, length);
  if (transfer->IsComplete()) {
    CloseTransfer(key, transfer);
  }
}

void FileServer::CloseTransfer(const std::string& key, const std::shared_ptr<FileTransfer>& transfer) {
  transfer->Close();
  FileTransferRegistry::GetInstance()->Remove(key, transfer);
}
