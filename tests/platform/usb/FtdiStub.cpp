// A stand-in for libftdi1 with one software device, built as a shared library for the
// tests: "KT9 Board", serial "FT000001". What is written to it comes back on reads, at
// most kBytesPerRead bytes per read call, each call waiting the read time-out when
// nothing is there. Built a second time without ftdi_set_latency_timer.

#include <ftdi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kBytesPerRead = 7;
std::mutex g_lock;
std::vector<unsigned char> g_echo;
int g_latency = 16;
int g_opened = 0;
// A stand-in device address: nothing dereferences it.
unsigned char g_device;

void Copy(char* target, int size, const char* text) {
  if (target && size > 0) {
    std::strncpy(target, text, static_cast<std::size_t>(size) - 1);
    target[size - 1] = '\0';
  }
}

}  // namespace

extern "C" {

struct ftdi_context* ftdi_new(void) {
  return static_cast<ftdi_context*>(std::calloc(1, sizeof(ftdi_context)));
}

void ftdi_free(struct ftdi_context* ftdi) { std::free(ftdi); }

int ftdi_usb_find_all(struct ftdi_context*, struct ftdi_device_list** list, int vendor, int) {
  if (vendor != 0x0403) return 0;
  auto* node = static_cast<ftdi_device_list*>(std::calloc(1, sizeof(ftdi_device_list)));
  node->dev = reinterpret_cast<libusb_device*>(&g_device);
  *list = node;
  return 1;
}

void ftdi_list_free(struct ftdi_device_list** list) {
  while (*list) {
    ftdi_device_list* next = (*list)->next;
    std::free(*list);
    *list = next;
  }
}

int ftdi_usb_get_strings(struct ftdi_context*, struct libusb_device*, char* manufacturer, int mnf_len,
                         char* description, int desc_len, char* serial, int serial_len) {
  Copy(manufacturer, mnf_len, "FTDI");
  Copy(description, desc_len, "KT9 Board");
  Copy(serial, serial_len, "FT000001");
  return 0;
}

int ftdi_usb_open_dev(struct ftdi_context*, struct libusb_device* dev) {
  if (dev != reinterpret_cast<libusb_device*>(&g_device)) return -8;
  std::lock_guard<std::mutex> lock(g_lock);
  ++g_opened;
  g_echo.clear();
  return 0;
}

int ftdi_usb_close(struct ftdi_context*) {
  std::lock_guard<std::mutex> lock(g_lock);
  --g_opened;
  return 0;
}

int ftdi_usb_reset(struct ftdi_context*) { return 0; }

int ftdi_tciflush(struct ftdi_context*) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_echo.clear();
  return 0;
}

int ftdi_tcoflush(struct ftdi_context*) { return 0; }

int ftdi_read_data(struct ftdi_context* ftdi, unsigned char* buf, int size) {
  std::unique_lock<std::mutex> lock(g_lock);
  if (g_echo.empty()) {
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(ftdi->usb_read_timeout));
    return 0;
  }
  const int n = std::min({size, kBytesPerRead, static_cast<int>(g_echo.size())});
  std::memcpy(buf, g_echo.data(), static_cast<std::size_t>(n));
  g_echo.erase(g_echo.begin(), g_echo.begin() + n);
  return n;
}

int ftdi_write_data(struct ftdi_context*, const unsigned char* buf, int size) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_echo.insert(g_echo.end(), buf, buf + size);
  return size;
}

int ftdi_read_data_set_chunksize(struct ftdi_context*, unsigned int) { return 0; }
int ftdi_write_data_set_chunksize(struct ftdi_context*, unsigned int) { return 0; }

#ifndef PM_STUB_WITHOUT_LATENCY
int ftdi_set_latency_timer(struct ftdi_context*, unsigned char latency) {
  g_latency = latency;
  return 0;
}
#endif

int ftdi_set_baudrate(struct ftdi_context*, int baudrate) { return baudrate > 3000000 ? -1 : 0; }

int ftdi_set_line_property(struct ftdi_context*, enum ftdi_bits_type, enum ftdi_stopbits_type,
                           enum ftdi_parity_type) {
  return 0;
}

// For the tests: the latency last set and the number of open devices.
int stub_latency(void) { return g_latency; }
int stub_open_count(void) {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_opened;
}

}  // extern "C"
