#include "foundation/text/FontServices.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<TFontServices*> gServices{nullptr};
}  // namespace

std::u16string TLogFont::Face() const {
  const auto end = std::find(std::begin(FaceName), std::end(FaceName), u'\0');
  return std::u16string(std::begin(FaceName), end);
}

void TLogFont::SetFace(std::u16string_view face) {
  const size_t n = std::min<size_t>(face.size(), std::size(FaceName) - 1);
  std::fill(std::begin(FaceName), std::end(FaceName), u'\0');
  std::copy_n(face.begin(), n, FaceName);
}

TFontServices* FontServices() { return gServices.load(std::memory_order_acquire); }

TFontServices* SetFontServices(TFontServices* services) {
  return gServices.exchange(services, std::memory_order_acq_rel);
}
