#pragma once
// Owners of the CD library's handles: an open drive and a device list.

#include <cdio/cdio.h>

#include <memory>

namespace zorbel::cd {

struct CdioDeleter {
    void operator()(CdIo_t* cdio) const { cdio_destroy(cdio); }
};
using CdioHandle = std::unique_ptr<CdIo_t, CdioDeleter>;

struct DeviceListDeleter {
    void operator()(char** list) const { cdio_free_device_list(list); }
};
using DeviceList = std::unique_ptr<char*, DeviceListDeleter>;

}  // namespace zorbel::cd
