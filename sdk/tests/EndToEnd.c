/* The library as a C caller sees it: only its header and the shared library, on the assembled
   device image (KESTO_DEVICE_ROOT) with its bundled hardware file. Opens, detects until the
   ports have settled, recognises, checks the four ports and closes. */
#include <stdio.h>

#include "sdk/BexilSDK.h"

static int failures = 0;

static void Check(int ok, const char* what, int port) {
  if (!ok) {
    fprintf(stderr, "port %d: %s\n", port, what);
    ++failures;
  }
}

static int SameText(const char16_t* field, int width, const char16_t* text) {
  int i = 0;
  for (; i < width && text[i] != 0; ++i) {
    if (field[i] != text[i]) return 0;
  }
  return i < width && field[i] == 0;
}

struct Expected {
  const char16_t* code;
  const char16_t* name;
  int subChannels;
  const char16_t* firstUnit;
  float firstMin, firstMax;
};

int main(void) {
  static struct QZSensorInfo info[4];
  const struct Expected expected[4] = {
      {u"C10A", u"Voltage", 1, u"V", -10.0f, 10.0f},
      {u"K60A", u"Force", 1, u"N", -50.0f, 50.0f},
      {u"C77A", u"Barometer", 3, u"hPa", 300.0f, 1100.0f},
      {u"K51A", u"Humidity", 3, u"%", 0.0f, 100.0f},
  };
  if (QZOpen(0, u"\\AppFlash\\KestoCE\\sensor.xml") != 1) {
    fprintf(stderr, "open failed: %u\n", (unsigned)QZGetLastError());
    return 1;
  }
  /* Recognise whenever detection reports a change, until it reports none; the board's tick
     bounds the wait for the ports to settle. */
  const int32_t start = QZGetTimertick();
  int recognised = 0;
  while (QZDetectSensor() == 1 && QZGetTimertick() - start < 5000) {
    if (QZRecognizeSensor(info) == 1) recognised = 1;
  }
  if (QZDetectSensor() != 0 || !recognised) {
    fprintf(stderr, "the ports did not settle (last error %u)\n", (unsigned)QZGetLastError());
    QZClose();
    return 1;
  }
  for (int p = 0; p < 4; ++p) {
    const struct Expected* e = &expected[p];
    Check(info[p].status == 2, "status", p);
    Check(SameText(info[p].code, 64, e->code), "code", p);
    Check(SameText(info[p].name, 64, e->name), "name", p);
    Check(info[p].subChannelCount == e->subChannels, "sub-channel count", p);
    Check(info[p].unitCount[0] >= 1, "unit count", p);
    Check(SameText(info[p].unitText[0][0], 64, e->firstUnit), "unit text", p);
    Check(info[p].rangeMin[0][0] == e->firstMin && info[p].rangeMax[0][0] == e->firstMax, "range", p);
  }
  if (QZClose() != 1) {
    fprintf(stderr, "close failed\n");
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
