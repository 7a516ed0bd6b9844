#pragma once
// The device registry: keys under three roots, each holding typed values (a 32-bit number, a
// text or bytes). Key and value names are compared without case for ASCII letters.
//
// Everything lives in one text file, "\registry.reg" in the device root, which every operation
// reads, and every change writes back safely, under the named lock "registry"; device programs
// and the desktop link share it that way. A damaged file reads as far as it parses.
//
// Every operation answers ERROR_SUCCESS or the reason it failed (LastError.h). Thread-safe.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ce/LastError.h"

namespace platform {

using HKEY = std::uintptr_t;

// The roots are always open; closing one does nothing.
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

// Value types.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;      // UTF-8 text; read back with its terminating 0
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;   // 4 bytes, least significant first

// What RegCreateKeyEx found.
inline constexpr std::uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr std::uint32_t REG_OPENED_EXISTING_KEY = 2;

// Bounds: longer names, larger values and files grown past the limit are refused (a longer file
// is read only up to it).
inline constexpr std::size_t RegistryMaxName = 255;       // bytes of one key name or value name
inline constexpr std::size_t RegistryMaxKeyPath = 1024;   // bytes of a key's whole path
inline constexpr std::size_t RegistryMaxValueSize = 65536;
inline constexpr std::size_t RegistryMaxFileSize = 8u << 20;

// The device path of the registry file.
inline constexpr std::string_view RegistryFile = "\\registry.reg";

// subKey: names separated by "\" below `key` (empty: the key itself). Creates the key and any
// missing parents; disposition (may be null) tells which happened. The handle is to be closed.
std::uint32_t RegCreateKeyEx(HKEY key, std::string_view subKey, HKEY* result, std::uint32_t* disposition = nullptr);
// ERROR_FILE_NOT_FOUND when the key does not exist.
std::uint32_t RegOpenKeyEx(HKEY key, std::string_view subKey, HKEY* result);
std::uint32_t RegCloseKey(HKEY key);

// The value's type (type may be null) and data. Size first: with data null, *size becomes the
// size needed; with a buffer of *size bytes that is too small, ERROR_MORE_DATA and *size the
// size needed. An empty name is the key's default value.
std::uint32_t RegQueryValueEx(HKEY key, std::string_view name, std::uint32_t* type, void* data, std::uint32_t* size);
// REG_DWORD takes exactly 4 bytes; REG_SZ keeps the bytes before the first 0.
std::uint32_t RegSetValueEx(HKEY key, std::string_view name, std::uint32_t type, const void* data, std::uint32_t size);
std::uint32_t RegDeleteValue(HKEY key, std::string_view name);
// Deletes the key below `key` with everything under it; a root cannot be deleted.
std::uint32_t RegDeleteKey(HKEY key, std::string_view subKey);

}  // namespace platform
