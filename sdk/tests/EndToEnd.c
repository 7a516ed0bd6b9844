/* The library as a C caller sees it: only its header and the shared library, on the assembled
   device image (KESTO_DEVICE_ROOT) with its bundled hardware file. Opens, detects until the
   ports have settled, recognises, checks the four ports, reads each once against the hardware
   file's signals and closes. */
#include <math.h>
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

/* The hardware file's signals at board time t seconds. */
static double VoltageCount(double t) { return 8192 + 4000 * sin(2 * 3.14159265358979323846 * 0.5 * t); }
static double Pressure(double t) { return 1013.25 + 0.5 * sin(2 * 3.14159265358979323846 * 0.05 * t); }
static double Humidity(double t) { return 40 + 0.1 * t; }

/* The lowest and highest value of a signal between two moments, in 1 ms steps. */
static void Span(double (*signal)(double), double from, double to, double* low, double* high) {
  *low = *high = signal(from);
  for (double t = from; t <= to + 0.0005; t += 0.001) {
    const double v = signal(t);
    if (v < *low) *low = v;
    if (v > *high) *high = v;
  }
}

static int Within(double value, double low, double high, double slack) {
  return value >= low - slack && value <= high + slack;
}

static double DewPoint(double t, double rh) {
  const double a = t >= 0 ? 17.62 : 22.46, b = t >= 0 ? 243.12 : 272.62;
  const double g = log(rh / 100), q = a * t / (b + t);
  return (q + g) * b / (a - g - q);
}

/* One reading of each port, compared with its signal over the moments the reading took. */
static void CheckReadings(void) {
  for (int p = 0; p < 4; ++p) {
    float values[4] = {0, 0, 0, 0};
    const double from = QZGetTimertick() / 1000.0;
    const int done = QZOneshot((uint32_t)p, values, 4);
    const double to = (QZGetTimertick() + 1) / 1000.0; /* the tick counts whole milliseconds */
    Check(done == 1, "reading", p);
    if (!done) continue;
    double low = 0, high = 0;
    switch (p) {
      case 0: {
        const double volt = 20.0 / 16383.0;
        Span(VoltageCount, from, to, &low, &high);
        Check(Within(values[0], low * volt - 10, high * volt - 10, volt), "voltage", p);
        break;
      }
      case 1:
        /* 2000 counts of noise with a deviation of 40: 10 N, a count 0.005 N. */
        Check(fabs(values[0] - 10.0) < 1.5, "force", p);
        break;
      case 2:
        Span(Pressure, from, to, &low, &high);
        /* One raw count of the chip is about 3 Pa. */
        Check(Within(values[0], low, high, 0.035), "pressure", p);
        Check(fabs(values[1] - (1 - pow(values[0] / 1013.25, 0.190295)) * 44330) < 0.5, "altitude", p);
        Check(values[2] == 15.0f, "temperature", p);
        break;
      default:
        Span(Humidity, from, to, &low, &high);
        Check(Within(values[0], low, high, 0.1), "humidity", p);
        Check(values[1] == 20.0f, "temperature", p);
        Check(fabs(values[2] - DewPoint(20.0, values[0])) < 0.05, "dew point", p);
        break;
    }
  }
}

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
  CheckReadings();
  if (QZClose() != 1) {
    fprintf(stderr, "close failed\n");
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
