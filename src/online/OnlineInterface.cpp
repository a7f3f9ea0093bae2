/*
 * Starts and ends on-line output for a measurement. The constructor publishes a fresh packet queue
 * through the global pointer, then leaves the opening of both servers to a worker thread, so a
 * port in use delays nothing here. serversOpen_ guards the server pointers for the port getters,
 * and release stops the worker before it touches them.
 */
#include "online/OnlineInterface.h"

#include "buffers/DataBuffer.h"
#include "core/fs/AppPaths.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/log/Logger.h"
#include "core/text/ErrorTexts.h"
#include "online/OnlineQueue.h"
#include "online/OnlineServer.h"

namespace {
OnlineInterface* g_interface = nullptr;

OnlineInterface::Places ProgramPlaces() {
  OnlineInterface::Places places;
  places.queueFolder = m7100::join_path(AppPaths::Get().DataDir, L"queue");
  return places;
}
}  // namespace

OnlineInterface* GetOnlineInterface() { return g_interface; }

void SetOnlineInterface(OnlineInterface* onlineInterface) { g_interface = onlineInterface; }

OnlineInterface::OnlineInterface() = default;

OnlineInterface::OnlineInterface(const CString& projectName, bool dataLogger)
    : OnlineInterface(projectName, dataLogger, GetOnlineQueueCfg(), ProgramPlaces()) {
  const std::wstring regulators = AppPaths::Get().GetRegulatorPath();
  if (!regulators.empty() && !m7100::is_dir(regulators)) CreateDirTree(regulators);
  GetOnlineQueueCfg().loadIds(AppPaths::Get().GetRegulatorsCfgPath(projectName));
}

OnlineInterface::OnlineInterface(const CString& projectName, bool dataLogger, const OnlineQueueCfg& cfg,
                                 const Places& places)
    : projectName_(projectName), cfg_(cfg), places_(places) {
  MainLog.WriteLog(0, L"OnlineInterface: creating OnlineQueue, ProjectName: %s, DataLogger: %d", projectName_,
                   dataLogger ? 1 : 0);
  // Cleared first, so that the global does not keep an earlier queue if making the new one throws.
  SetOnlineQueue(nullptr);
  queue_ = std::make_unique<OnlineQueue>(cfg_, dataLogger, places_.queueFolder);
  SetOnlineQueue(queue_.get());
  opener_ = std::make_unique<WorkerThread>();
  // Started last, because openServers uses opener_ itself to wait between attempts.
  opener_->Start([this] { openServers(); });
}

OnlineInterface::~OnlineInterface() { release(); }

void OnlineInterface::openServers() {
  do {
    MainLog.WriteLog(0, L"OnlineInterface: creating OnlineServer");
    try {
      // When serverB_ failed in the last attempt, serverA_ is still listening; it must go first to
      // free its port for the new one.
      serverA_.reset();
      serverA_ = std::make_unique<OnlineServer>(places_.portA.c_str(), cfg_.listenAddress);
      serverB_.reset();
      serverB_ = std::make_unique<OnlineServer>(places_.portB.c_str(), cfg_.listenAddress);
      // Set only after both servers exist, since portA and portB dereference them on the strength
      // of this flag.
      serversOpen_ = true;
      MainLog.WriteLog(0, L"OnlineInterface: OnlineServer created");
      return;
    } catch (const std::exception&) {
      // Logged by the server; the port may be free at the next attempt.
    }
  } while (opener_->Wait(kRetryMs) == WAIT_TIMEOUT);
}

int OnlineInterface::portA() const { return serversOpen_ ? serverA_->port() : 0; }
int OnlineInterface::portB() const { return serversOpen_ ? serverB_->port() : 0; }

std::unique_ptr<OnlineCell> OnlineInterface::createCell(m7100::DataBuffer& buffer) {
  const int id = static_cast<int>(buffer.GetItem().id);
  MainLog.WriteLog(0, L"OnlineInterface: creating cell %d", id);
  try {
    auto cell = std::make_unique<OnlineCell>(&buffer);
    MainLog.WriteLog(0, L"OnlineInterface: cell %d created", id);
    return cell;
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"OnlineInterface: cell %d error: %hs %s", id, e.what(), GetLastErrorText());
    return nullptr;
  }
}

void OnlineInterface::release() {
  // The worker assigns serverA_ and serverB_, so it must have ended before they are reset. The
  // null checks let release run again from the destructor.
  if (opener_) opener_->Stop(INFINITE);
  opener_.reset();
  serversOpen_ = false;
  serverA_.reset();
  serverB_.reset();
  if (queue_) {
    // Clears the global only while it still names this queue, so a queue published later stays in
    // place.
    if (GetOnlineQueue() == queue_.get()) SetOnlineQueue(nullptr);
    queue_.reset();
  }
}
