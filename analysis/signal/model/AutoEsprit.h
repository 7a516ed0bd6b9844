#pragma once
// ESPRIT that chooses its snapshot dimension: every M from p + 2 up to min(N div 2, 40), keeping
// the result with the smallest sum of squared errors.
#include <cstdint>
#include <functional>

#include "numerics/processes/RESPRIT.h"

class TPoints;

// Everything an ESPRIT calculation leaves in its object, to be put back later.
class TREspritState {
public:
  explicit TREspritState(const TRESPRIT& Method);
  void Restore(TRESPRIT& Method) const;

  TEspritModel Model;
  bool Valid = false;
  int32_t ResultCode = 0;
  bool Decibels = false;
  std::vector<double> OutputX, OutputY;
};

class tREspritAuto : public TRESPRIT {
public:
  // Called after each M computed with (M, the best sum so far).
  using TProgress = std::function<void(int32_t M, double BestSum)>;

  // a: the sinusoids p (its whole part); b is not used. False when no search was possible
  // (code 7 for p + 2 above the largest M, or the first calculation's code). A later failure
  // other than a tap ends the search with the best result kept and its code in StopCode; a
  // tap at any point after the first calculation keeps the best result with code 0.
  bool Calculate(int32_t Mode, double ListValue, double Number) override;

  int32_t BestM = 0;
  // The code of the failure that ended the search early; 0 when none did.
  int32_t StopCode = 0;
  // The search ended on a tap after its first calculation.
  bool StoppedByTap = false;
  TProgress Progress;

protected:
  // One ESPRIT calculation at M.
  virtual bool CalculateAt(int32_t Mode, double ListValue, int32_t M);
};
