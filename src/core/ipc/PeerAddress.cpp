/*
 * Looks up the far end of a connected socket; the throwing GetPeerSockaddr does the work and
 * GetPeerAddress turns its failure into a placeholder text.
 */
#include "core/ipc/PeerAddress.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>

#include "core/fs/UtilsError.h"

namespace {
const wchar_t kPeerError[] = L"Error while getting socket ip address";
}

void GetPeerSockaddr(int socket, sockaddr_in& address) {
  // Has room for an address of any family, so the family can be checked before the cast to
  // sockaddr_in.
  sockaddr_storage storage{};
  socklen_t length = sizeof(storage);
  if (getpeername(socket, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
    throw utils::UtilsErrorWinError::FromCode(kPeerError, static_cast<DWORD>(errno));
  }
  // getpeername succeeded here, so errno holds no reason and the code is given explicitly.
  if (storage.ss_family != AF_INET) throw utils::UtilsErrorWinError::FromCode(kPeerError, EAFNOSUPPORT);
  address = *reinterpret_cast<const sockaddr_in*>(&storage);
}

CString GetPeerAddress(int socket) {
  try {
    sockaddr_in address{};
    GetPeerSockaddr(socket, address);
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text))) return L"???";
    CString out;
    for (const char* p = text; *p; ++p) out += static_cast<wchar_t>(*p);
    return out;
  } catch (const utils::UtilsError&) {
    return L"???";
  }
}
