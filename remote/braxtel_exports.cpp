// The four entry points of the remote-control library.

#include "server/server.hpp"
#include "remote/braxtel_library.hpp"

ZORBEL_DEFINE_SERVER_EXPORTS(::zorbel::remote::braxtelLibrary)
