#include "phone/filetransfer/FileServer.h"

#include "core/net/ListeningAcceptor.h"
#include "phone/filetransfer/FileSession.h"
#include "phone/filetransfer/FileTransfer.h"
#include "phone/filetransfer/FileTransferRegistry.h"
#include "phone/filetransfer/PhoneFileLink.h"
#include "platform/log/Log.h"

using boost::asio::ip::tcp;

FileServer::FileServer() : work_(service_.get_executor()), acceptor_(service_) {}

FileServer::~FileServer() {
  work_.reset();
  service_.stop();
  for (std::thread& thread : threads_) {
    thread.join();
  }
}

bool FileServer::Init(int threadCount, uint16_t port) {
  for (int i = 0; i < threadCount; ++i) {
    threads_.emplace_back([this] { service_.run(); });
  }
  CLOG(INFO) << "File Server Init: port is " << port;
  std::string error;
  if (!ListeningAcceptor::Open(acceptor_, {tcp::v4(), port}, true, error)) {
    CLOG(ERROR) << "Tcp Command Server Start Error : " << error;
    return false;
  }
  boost::asio::post(service_, [this] { StartAccept(); });
  return true;
}

uint16_t FileServer::LocalPort() const {
  return ListeningAcceptor::LocalPort(acceptor_);
}

void FileServer::StartAccept() {
  auto session = std::make_shared<FileSession>(service_, this);
  acceptor_.async_accept(session->Socket(), [this, session](const boost::system::error_code& error) {
    HandleAccept(session, error);
  });
}

void FileServer::HandleAccept(const std::shared_ptr<FileSession>& session, const boost::system::error_code& error) {
  if (!error) {
    boost::system::error_code peerError;
    const tcp::endpoint peer = session->Socket().remote_endpoint(peerError);
    const std::string peerIp = peerError ? std::string() : peer.address().to_string();
    if (!peerError && PhoneFileLink::IsLoggedInPhone(peerIp)) {
      session->Start();
    } else {
      CLOG(WARNING) << "closed a connection from " << peerIp << ", not the logged-in phone";
      session->Socket().close(peerError);
    }
  }
  if (acceptor_.is_open()) {
    StartAccept();
  }
}

void FileServer::WriteData(const uint8_t* buffer, std::size_t length, const std::string& key) {
  const std::shared_ptr<FileTransfer> transfer = FileTransferRegistry::GetInstance()->Find(key);
  if (!transfer) {
    return;
  }
  transfer->Write(buffer, length);
  if (transfer->IsComplete()) {
    transfer->Close();
    FileTransferRegistry::GetInstance()->Remove(key, transfer);
  }
}

void FileServer::CloseTransfer(const std::string& key) {
  const std::shared_ptr<FileTransfer> transfer = FileTransferRegistry::GetInstance()->Find(key);
  if (transfer) {
    transfer->Close();
    FileTransferRegistry::GetInstance()->Remove(key, transfer);
  }
}
