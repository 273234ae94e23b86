#pragma once
// A socket bound to a port the kernel picks on 127.0.0.1, for test peers and
// receivers that need a free loopback port.

#include <QtGlobal>

// A socket of Type (SOCK_STREAM or SOCK_DGRAM) bound to a free port on
// 127.0.0.1, which goes to Port; the caller closes it.
int BindLoopbackSocket(int Type, quint16& Port);
