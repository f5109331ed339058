// The four entry points of the main library.

#include "server/server.hpp"
#include "library/zorbel_library.hpp"

ZORBEL_DEFINE_SERVER_EXPORTS(::zorbel::zorbelLibrary)
