#include "online/OnlineInterface.h"

namespace {
OnlineInterface* g_interface = nullptr;
}

OnlineInterface* GetOnlineInterface() { return g_interface; }

void SetOnlineInterface(OnlineInterface* onlineInterface) { g_interface = onlineInterface; }
