/*
 * Implements the D2XX FT_ calls on top of libftdi1, whose functions are called through a symbol
 * table fetched at run time. Listing and opening scan the bus afresh, and FT_OpenEx moves the
 * scan's libftdi context into a Device whose address becomes the handle. Calls on a handle first
 * look it up in g_devices and answer FT_INVALID_HANDLE for an address that is not there. Queue
 * queries pull bytes out of the chip into the device's pending buffer, so reads drain that buffer
 * first, and a reset or receive purge empties it too. FT_Close takes the handle out of the set and
 * frees what it owned.
 */
#include "platform/usb/ftd2xx.h"

#include <ftdi.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/usb/FtdiSymbols.h"

namespace {

using pm::FtdiSymbol;
using pm::FtdiSymbols;

constexpr int kFtdiVendor = 0x0403;
// Also the room FT_ListDevices and FT_GetDeviceInfo assume in the caller's description buffer,
// terminator included.
constexpr int kStringSize = 64;
// One libusb transfer waits at most this long, so that FT_Read keeps to its time-out.
constexpr int kReadSliceMs = 50;

// The template argument supplies the signature from ftdi.h, while the address comes from the
// table. The cast checks nothing, so the function and the enumerator must name the same libftdi
// entry.
template <auto Function>
auto Call(const FtdiSymbols& symbols, FtdiSymbol symbol) {
  return reinterpret_cast<decltype(Function)>(symbols[symbol]);
}

// Created by FT_OpenEx and deleted by FT_Close; it owns context in between. It keeps its own
// symbols pointer, so an open device stays with the table it was opened through, whatever
// CurrentFtdiSymbols returns later.
struct Device {
  const FtdiSymbols* symbols = nullptr;
  ftdi_context* context = nullptr;
  std::string serial;
  std::string description;
  // Milliseconds; 0 makes FT_Read go on until the full count has arrived or a transfer fails.
  DWORD readTimeout = 0;
  DWORD writeTimeout = 0;
  // Bytes taken from the chip by a queue query and not yet read.
  std::vector<unsigned char> pending;
};

// Guards the set g_devices, not the fields of a Device.
std::mutex g_devicesLock;
std::set<Device*> g_devices;

// Looks the address up by value before anything dereferences it, so null or an unknown pointer
// gives null here.
Device* Find(FT_HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_devicesLock);
  auto* device = static_cast<Device*>(handle);
  return g_devices.count(device) ? device : nullptr;
}

struct FoundDevice {
  std::string description;
  std::string serial;
  DWORD id = 0;
};

// The FTDI devices on the bus with their strings; the context stays for an open.
class DeviceScan {
 public:
  // A failed allocation or search leaves found empty, so callers see a bus without devices rather
  // than a separate error.
  explicit DeviceScan(const FtdiSymbols& symbols) : symbols_(symbols) {
    context_ = Call<&ftdi_new>(symbols_, FtdiSymbol::New)();
    if (!context_) return;
    if (Call<&ftdi_usb_find_all>(symbols_, FtdiSymbol::UsbFindAll)(context_, &list_, kFtdiVendor, 0) < 0) return;
    for (ftdi_device_list* d = list_; d; d = d->next) {
      char manufacturer[kStringSize] = {};
      char description[kStringSize] = {};
      char serial[kStringSize] = {};
      // The result is ignored: a device whose strings cannot be read is still listed, and the
      // zeroed buffers leave empty text for whatever was not filled in.
      Call<&ftdi_usb_get_strings>(symbols_, FtdiSymbol::UsbGetStrings)(context_, d->dev, manufacturer, kStringSize,
                                                                        description, kStringSize, serial,
                                                                        kStringSize);
      // The vendor goes in the upper 16 bits and the lower half stays zero: 0x0403 gives
      // 0x04030000. found and devices_ must grow together, because Open uses an index into found
      // to pick from devices_.
      found.push_back({description, serial, static_cast<DWORD>(kFtdiVendor) << 16});
      devices_.push_back(d->dev);
    }
  }
  ~DeviceScan() {
    // The list is released even after a successful Open, when context_ is null and the context
    // lives on in the Device.
    if (list_) Call<&ftdi_list_free>(symbols_, FtdiSymbol::ListFree)(&list_);
    if (context_) Call<&ftdi_free>(symbols_, FtdiSymbol::Free)(context_);
  }
  // A copy would free the same list and context a second time.
  DeviceScan(const DeviceScan&) = delete;
  DeviceScan& operator=(const DeviceScan&) = delete;

  // Opens device i on the scan's context, which then belongs to the caller.
  ftdi_context* Open(std::size_t i) {
    // On failure the scan keeps the context and its destructor frees it. On success context_
    // becomes null, so a scan can hand out one device at most.
    if (Call<&ftdi_usb_open_dev>(symbols_, FtdiSymbol::UsbOpenDev)(context_, devices_[i]) < 0) return nullptr;
    return std::exchange(context_, nullptr);
  }

  std::vector<FoundDevice> found;

 private:
  const FtdiSymbols& symbols_;
  ftdi_context* context_ = nullptr;
  ftdi_device_list* list_ = nullptr;
  std::vector<libusb_device*> devices_;
};

// strncpy adds no terminator when the text fills the space, hence the last line: a size of 16
// keeps at most 15 characters. It also pads short text with zeros, so the target must really have
// size bytes, and size must be at least 1.
void CopyText(char* target, const std::string& text, std::size_t size) {
  std::strncpy(target, text.c_str(), size - 1);
  target[size - 1] = '\0';
}

// Takes what the chip holds now, without waiting, into the device's pending bytes.
FT_STATUS FillPending(Device& device) {
  unsigned char buffer[4096];
  // libusb takes a time-out of 0 as no limit, so 1 ms is the shortest wait. FT_Read sets its own
  // value before each transfer, so this one does not carry over.
  device.context->usb_read_timeout = 1;
  const int got = Call<&ftdi_read_data>(*device.symbols, FtdiSymbol::ReadData)(device.context, buffer, sizeof buffer);
  if (got < 0) return FT_IO_ERROR;
  // Appending keeps stream order, since FT_Read takes from the front.
  device.pending.insert(device.pending.end(), buffer, buffer + got);
  return FT_OK;
}

}  // namespace

// The scan is dropped on return and FT_GetDeviceInfoList makes its own, so the two can differ if a
// device is plugged in or removed between them.
FT_STATUS FT_CreateDeviceInfoList(DWORD* numDevices) {
  const FtdiSymbols* symbols = pm::CurrentFtdiSymbols();
  if (!numDevices) return FT_INVALID_PARAMETER;
  *numDevices = 0;
  if (!symbols) return FT_DEVICE_NOT_FOUND;
  DeviceScan scan(*symbols);
  *numDevices = static_cast<DWORD>(scan.found.size());
  return FT_OK;
}

// On entry numDevices holds the capacity of list, on success the entries filled: with room for 2
// and 3 devices found, 2 are written and 2 is returned.
FT_STATUS FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* list, DWORD* numDevices) {
  const FtdiSymbols* symbols = pm::CurrentFtdiSymbols();
  if (!list || !numDevices) return FT_INVALID_PARAMETER;
  if (!symbols) return FT_DEVICE_NOT_FOUND;
  DeviceScan scan(*symbols);
  const std::size_t count = std::min<std::size_t>(scan.found.size(), *numDevices);
  for (std::size_t i = 0; i < count; ++i) {
    FT_DEVICE_LIST_INFO_NODE& node = list[i];
    // Clears the node first, as just three of its fields are set below.
    node = FT_DEVICE_LIST_INFO_NODE{};
    node.ID = scan.found[i].id;
    CopyText(node.SerialNumber, scan.found[i].serial, sizeof node.SerialNumber);
    CopyText(node.Description, scan.found[i].description, sizeof node.Description);
  }
  *numDevices = static_cast<DWORD>(count);
  return FT_OK;
}

// The flags decide what the arguments mean: for a count, arg1 points to a DWORD; for a listing by
// index, arg1 is the index itself cast to a pointer, and arg2 is a text buffer of at least
// kStringSize bytes.
FT_STATUS FT_ListDevices(void* arg1, void* arg2, DWORD flags) {
  const FtdiSymbols* symbols = pm::CurrentFtdiSymbols();
  if (!symbols) return FT_DEVICE_NOT_FOUND;
  DeviceScan scan(*symbols);
  if (flags & FT_LIST_NUMBER_ONLY) {
    if (!arg1) return FT_INVALID_PARAMETER;
    *static_cast<DWORD*>(arg1) = static_cast<DWORD>(scan.found.size());
    return FT_OK;
  }
  if (!(flags & FT_LIST_BY_INDEX) || !arg2) return FT_NOT_SUPPORTED;
  const auto index = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(arg1));
  if (index >= scan.found.size()) return FT_DEVICE_NOT_FOUND;
  const FoundDevice& found = scan.found[index];
  if (flags & FT_OPEN_BY_SERIAL_NUMBER) {
    CopyText(static_cast<char*>(arg2), found.serial, kStringSize);
  } else if (flags & FT_OPEN_BY_DESCRIPTION) {
    CopyText(static_cast<char*>(arg2), found.description, kStringSize);
  } else {
    return FT_NOT_SUPPORTED;
  }
  return FT_OK;
}

FT_STATUS FT_OpenEx(void* arg, DWORD flags, FT_HANDLE* handle) {
  const FtdiSymbols* symbols = pm::CurrentFtdiSymbols();
  if (!arg || !handle) return FT_INVALID_PARAMETER;
  *handle = nullptr;
  // Compared for equality, so combined flags are refused.
  if (flags != FT_OPEN_BY_DESCRIPTION && flags != FT_OPEN_BY_SERIAL_NUMBER) return FT_NOT_SUPPORTED;
  if (!symbols) return FT_DEVICE_NOT_FOUND;
  const std::string wanted = static_cast<const char*>(arg);
  DeviceScan scan(*symbols);
  for (std::size_t i = 0; i < scan.found.size(); ++i) {
    const FoundDevice& found = scan.found[i];
    // The first device with the wanted text decides: if it does not open, the call fails without
    // trying another of the same name.
    if ((flags == FT_OPEN_BY_DESCRIPTION ? found.description : found.serial) != wanted) continue;
    ftdi_context* context = scan.Open(i);
    if (!context) return FT_DEVICE_NOT_OPENED;
    // Both time-outs start at 0, so reads have no time limit until FT_SetTimeouts is called.
    auto* device = new Device{symbols, context, found.serial, found.description, 0, 0, {}};
    std::lock_guard<std::mutex> lock(g_devicesLock);
    g_devices.insert(device);
    *handle = device;
    return FT_OK;
  }
  return FT_DEVICE_NOT_FOUND;
}

// Answers from the strings kept at opening, without USB traffic. Null outputs are skipped;
// serialNumber needs 16 bytes, so longer serials are cut to 15 characters.
FT_STATUS FT_GetDeviceInfo(FT_HANDLE handle, FT_DEVICE* type, DWORD* id, char* serialNumber, char* description,
                           void*) {
  Device* device = Find(handle);
  if (!device) return FT_INVALID_HANDLE;
  if (type) *type = 0;
  if (id) *id = static_cast<DWORD>(kFtdiVendor) << 16;
  if (serialNumber) CopyText(serialNumber, device->serial, 16);
  if (description) CopyText(description, device->description, kStringSize);
  return FT_OK;
}

// Stores the values; FT_Read and FT_Write apply them at their next call.
FT_STATUS FT_SetTimeouts(FT_HANDLE handle, DWORD readTimeout, DWORD writeTimeout) {
  Device* device = Find(handle);
  if (!device) return FT_INVALID_HANDLE;
  device->readTimeout = readTimeout;
  device->writeTimeout = writeTimeout;
  return FT_OK;
}

FT_STATUS FT_Close(FT_HANDLE handle) {
  Device* device = Find(handle);
  if (!device) return FT_INVALID_HANDLE;
  {
    // Taken out of the set before the context goes, so that a later Find no longer returns this
    // device. The delete comes last because the two libftdi calls still read symbols and context
    // from it.
    std::lock_guard<std::mutex> lock(g_devicesLock);
    g_devices.erase(device);
  }
  Call<&ftdi_usb_close>(*device->symbols, FtdiSymbol::UsbClose)(device->context);
  Call<&ftdi_free>(*device->symbols, FtdiSymbol::Free)(device->context);
  delete device;
  return FT_OK;
}

// Reaching the time-out is no error: the call returns FT_OK with fewer bytes than asked, so
// callers must check bytesReturned. If pending bytes cover the request, the chip is not read.
FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, DWORD bytesToRead, DWORD* bytesReturned) {
  Device* device = Find(handle);
  if (!device) return FT_INVALID_HANDLE;
  if (!buffer || !bytesReturned) return FT_INVALID_PARAMETER;
  auto* out = static_cast<unsigned char*>(buffer);
  DWORD got = std::min<DWORD>(bytesToRead, static_cast<DWORD>(device->pending.size()));
  if (got > 0) std::memcpy(out, device->pending.data(), got);
  device->pending.erase(device->pending.begin(), device->pending.begin() + got);
  const auto start = std::chrono::steady_clock::now();
  const auto limit = std::chrono::milliseconds(device->readTimeout);
  const auto read = Call<&ftdi_read_data>(*device->symbols, FtdiSymbol::ReadData);
  while (got < bytesToRead) {
    const auto spent = std::chrono::steady_clock::now() - start;
    if (device->readTimeout != 0 && spent >= limit) break;
    auto slice = std::chrono::milliseconds(kReadSliceMs);
    // Cuts the last slice to the time left, rounded up to whole milliseconds. If no data comes, a
    // time-out of 120 ms gives slices of about 50, 50 and 20.
    if (device->readTimeout != 0)
      slice = std::min(slice, std::chrono::ceil<std::chrono::milliseconds>(limit - spent));
    // Held at 1 or more, since 0 would let libusb wait without limit.
    device->context->usb_read_timeout = static_cast<int>(std::max<long long>(slice.count(), 1));
    const int n = read(device->context, out + got, static_cast<int>(bytesToRead - got));
    // Bytes received before the failure are already in the caller's buffer and gone from pending,
    // so they are counted along with the error.
    if (n < 0) {
      *bytesReturned = got;
      return FT_IO_ERROR;
    }
    got += static_cast<DWORD>(n);
  }
  *bytesReturned = got;
  return FT_OK;
}

FT_STATUS FT_Write(FT_HANDLE handle, void* buffer, DWORD bytesToWrite, DWORD* bytesWritten) {
  Device* device = Find(handle);
  if (!device) return FT_INVALID_HANDLE;
  if (!buffer || !bytesWritten) return FT_INVALID_PARAMETER;
  // The cap keeps large values from turning negative as an int: 0xFFFFFFFF becomes 0x7fffffff.
  device->context->usb_write_timeout = static_cast<int>(std::min<DWORD>(device->writeTimeout, 0x7fffffff));
  const int n = Call<&ftdi_write_data>(*device->symbols, FtdiSymbol::WriteData)(
      device->context, static_cast<const unsigned char*>(buffer), static_cast<int>(bytesToWrite));
  *bytesWritten = n < 0 ? 0 : static_cast<DWORD>(n);
  return n < 0 ? FT_IO_ERROR : FT_OK;
}

namespace {

FT_STATUS Reset(FT_HANDLE handle) {
  Device* device = Find(handle);
  if (!device) return FT_INVALID_HANDLE;
  // Otherwise bytes from before the reset would be delivered by the next read.
  device->pending.clear();
  return Call<&ftdi_usb_reset>(*device->symbols, FtdiSymbol::UsbReset)(device->context) < 0 ? FT_IO_ERROR : FT_OK;
}

// Checks the handle first, so a bad one is told apart from a feature this backend lacks.
FT_STATUS NotSupported(FT_HANDLE handle) { return Find(handle) ? FT_NOT_SUPPORTED : FT_INVALID_HANDLE; }

}  // namespace

FT_STATUS FT_ResetDevice(FT_HANDLE handle) { return Reset(handle); }
FT_STATUS FT_ResetPort(FT_HANDLE handle) { return Reset(handle); }
FT_STATUS FT_CyclePort(FT_HANDLE handle) { return NotSupported(handle); }
FT_STATUS FT_SetEventNotification(FT_HANDLE handle, DWORD, void*) { return NotSupported(handle); }
FT_STATUS FT_EE_Read(FT_HANDLE handle, FT_PROGRAM_DATA*) { return NotSupported(handle); }
FT_STATUS FT_EE_Program(FT_HANDLE handle, FT_PROGRAM_DATA*) { return NotSupported(handle); }

FT_STATUS FT_Purge(FT_HANDLE handle, DWORD mask) {
  Device* device = Find(handle);
  if (!device) return FT_INVALID_HANDLE;
  int result = 0;
  if (mask & FT_PURGE_RX) {
    // These bytes have already left the chip, so flushing the chip would not remove them.
    device->pending.clear();
    result = Call<&ftdi_tciflush>(*device->symbols, FtdiSymbol::InputFlush)(device->context);
  }
  // Skipped when the receive flush failed, so that its error is not overwritten.
  if ((mask & FT_PURGE_TX) && result >= 0)
    result = Call<&ftdi_tcoflush>(*device->symbols, FtdiSymbol::OutputFlush)(device->context);
  return result < 0 ? FT_IO_ERROR : FT_OK;
}

FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, DWORD* rxBytes) {
  Device* device = Find(handle);
  if (!device) return FT_INVALID_HANDLE;
  if (!rxBytes) return FT_INVALID_PARAMETER;
  // The count covers bytes from earlier queries too: 100 pending and 50 new report 150, and a read
  // of 120 then leaves 30. One query adds at most 4096, so more may still wait in the chip. After
  // a failure the older bytes are still counted.
  const FT_STATUS status = FillPending(*device);
  *rxBytes = static_cast<DWORD>(device->pending.size());
  return status;
}

FT_STATUS FT_GetStatus(FT_HANDLE handle, DWORD* rxBytes, DWORD* txBytes, DWORD* eventStatus) {
  Device* device = Find(handle);
  if (!device) return FT_INVALID_HANDLE;
  if (!rxBytes || !txBytes || !eventStatus) return FT_INVALID_PARAMETER;
  const FT_STATUS status = FillPending(*device);
  *rxBytes = static_cast<DWORD>(device->pending.size());
  *txBytes = 0;
  *eventStatus = 0;
  return status;
}

FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, DWORD inTransferSize, DWORD outTransferSize) {
  Device* device = Find(handle);
  if (!device) return FT_INVALID_HANDLE;
  const FtdiSymbols& s = *device->symbols;
  // A size of 0 leaves that setting as it is. The read size is applied first and stays in force if
  // setting the write size fails.
  if (inTransferSize && Call<&ftdi_read_data_set_chunksize>(s, FtdiSymbol::ReadChunkSize)(device->context,
                                                                                          inTransferSize) < 0)
    return FT_IO_ERROR;
  if (outTransferSize && Call<&ftdi_write_data_set_chunksize>(s, FtdiSymbol::WriteChunkSize)(device->context,
                                                                                             outTransferSize) < 0)
    return FT_IO_ERROR;
  return FT_OK;
}

FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, BYTE latency) {
  Device* device = Find(handle);
  if (!device) return FT_INVALID_HANDLE;
  if (latency == 0) return FT_INVALID_PARAMETER;
  return Call<&ftdi_set_latency_timer>(*device->symbols, FtdiSymbol::SetLatencyTimer)(device->context, latency) < 0
             ? FT_IO_ERROR
             : FT_OK;
}

FT_STATUS FT_SetBaudRate(FT_HANDLE handle, ULONG baudRate) {
  Device* device = Find(handle);
  if (!device) return FT_INVALID_HANDLE;
  // The upper bound keeps the cast to int below from going negative.
  if (baudRate == 0 || baudRate > 0x7fffffff) return FT_INVALID_BAUD_RATE;
  return Call<&ftdi_set_baudrate>(*device->symbols, FtdiSymbol::SetBaudRate)(device->context,
                                                                             static_cast<int>(baudRate)) < 0
             ? FT_INVALID_BAUD_RATE
             : FT_OK;
}

FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, BYTE wordLength, BYTE stopBits, BYTE parity) {
  Device* device = Find(handle);
  if (!device) return FT_INVALID_HANDLE;
  // One and a half stop bits are refused, though libftdi1 has a value for them. Parity codes run
  // from 0 without gaps, so an upper bound is enough.
  if ((wordLength != FT_BITS_7 && wordLength != FT_BITS_8) ||
      (stopBits != FT_STOP_BITS_1 && stopBits != FT_STOP_BITS_2) || parity > FT_PARITY_SPACE)
    return FT_INVALID_PARAMETER;
  // The D2XX codes are libftdi1's enumeration values.
  return Call<&ftdi_set_line_property>(*device->symbols, FtdiSymbol::SetLineProperty)(
             device->context, static_cast<ftdi_bits_type>(wordLength), static_cast<ftdi_stopbits_type>(stopBits),
             static_cast<ftdi_parity_type>(parity)) < 0
             ? FT_IO_ERROR
             : FT_OK;
}
