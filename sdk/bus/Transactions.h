#pragma once
// Single transactions on a request block, each waited for with a bound. A transaction fails
// when the driver does not take it, when its completion does not come in time, or when the
// port's status word reports fewer words than it asked for (an absent or silent chip): a failed
// read's words are never used.
#include <cstdint>
#include <optional>
#include <span>

#include "sdk/bus/DriverAccess.h"

namespace bexil {

class QZDeviceContext;

// Submits the block as the caller filled it for `port` (a read or a write) and waits up to
// `waitMs` on `event`. The port's status word is cleared first, so it never reports an
// earlier transaction's count. True when the driver took the block, the completion came and
// the status word reached `words`.
bool RunTransaction(platform::DeviceEvent& event, I2cRequestBlock& block, std::uint32_t port, bool read,
                    std::uint32_t words, std::uint32_t waitMs = RegisterWaitMs);

// The data words of a port's reply buffer (8 words on the set-up block); null when the buffer
// is not valid.
std::uint32_t* ReplyData(const I2cRequestBlock& block, std::uint32_t port);

// The register write and read of the set-up block (bus clock 1, one item at register 0, no
// set-up write), used for the command-protocol sensors. A write of 1..4 bytes carries `value`
// in its low bytes, least significant first on the wire; more bytes (up to 32) travel as they
// stand. A read answers the item's word, the first byte read the most significant.
bool RegisterWrite(QZDeviceContext& context, std::uint32_t port, std::uint32_t address, std::uint32_t value,
                   std::uint32_t length);
bool RegisterWriteBytes(QZDeviceContext& context, std::uint32_t port, std::uint32_t address,
                        std::span<const std::uint8_t> bytes);
std::optional<std::uint32_t> RegisterRead(QZDeviceContext& context, std::uint32_t port, std::uint32_t address,
                                          std::uint32_t length);

}  // namespace bexil
