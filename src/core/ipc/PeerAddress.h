#pragma once
// The address of a connected socket's peer (POSIX sockets; the error code is errno).

#include <netinet/in.h>

#include "platform/base/CString.h"

// The peer's IPv4 address in dotted decimal; "???" when it cannot be read (the failure is
// logged as "Error while getting socket ip address / 0x<errno> / <text>"). Never throws.
CString GetPeerAddress(int socket);
// Reads the peer's address; throws utils::UtilsErrorWinError with that text and errno.
void GetPeerSockaddr(int socket, sockaddr_in& address);
