/* The library as a C caller sees it: only its header and the shared library, on the assembled
   device image (KESTO_DEVICE_ROOT) with its bundled hardware file, on the real clock (run
   faster through KESTO_CLOCK_RATE). Opens, detects until the ports have settled, recognises,
   checks the four ports, reads each once against the hardware file's signals, measures three
   runs, zeroes the force sensor, sets the barometer's altitude reference and closes. */
#define _POSIX_C_SOURCE 200809L
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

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
/* The board answers the lowest raw count whose compensated pressure reaches the signal; near
   1013 hPa the compensation climbs by up to 6 Pa a count. */
static const double PressureStep = 0.065;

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
        Check(Within(values[0], low, high, PressureStep), "pressure", p);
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

/* What a port delivered in a run until it answered -1. */
struct Delivery {
  float* values;
  float* times;
  long count;
  int ended;
};

static void Append(struct Delivery* d, const float* values, const float* times, int32_t n) {
  float* v = realloc(d->values, (size_t)(d->count + n) * sizeof(float));
  float* t = realloc(d->times, (size_t)(d->count + n) * sizeof(float));
  if (v) d->values = v;
  if (t) d->times = t;
  if (!v || !t) {
    fprintf(stderr, "out of memory\n");
    exit(1);
  }
  for (int32_t i = 0; i < n; ++i) {
    d->values[d->count + i] = values[i];
    d->times[d->count + i] = times[i];
  }
  d->count += n;
}

static void Release(struct Delivery* d) {
  for (int p = 0; p < 4; ++p) {
    free(d[p].values);
    free(d[p].times);
  }
}

/* Reads the ports of the mask, maxCount values at a time, until each answers -1; between rounds
   that bring nothing it naps, and after two minutes of board time it gives up. */
static void Drain(uint32_t mask, int32_t maxCount, struct Delivery* d) {
  float* values = malloc((size_t)maxCount * sizeof(float));
  float* times = malloc((size_t)maxCount * sizeof(float));
  const int32_t begin = QZGetTimertick();
  if (!values || !times) exit(1);
  for (;;) {
    int open = 0, any = 0;
    for (int p = 0; p < 4; ++p) {
      if (!(mask >> p & 1) || d[p].ended) continue;
      const int32_t n = QZMeasureRead(p, values, times, maxCount);
      Check(n <= maxCount, "no more than maxCount", p);
      if (n < 0) {
        d[p].ended = 1;
        continue;
      }
      open = 1;
      if (n > 0) {
        any = 1;
        Append(&d[p], values, times, n);
      }
    }
    if (!open) break;
    if (!any) {
      if (QZGetTimertick() - begin > 120000) {
        Check(0, "the run did not end", -1);
        break;
      }
      const struct timespec nap = {0, 200000};
      nanosleep(&nap, NULL);
    }
  }
  free(values);
  free(times);
}

/* Sample k of each port at k periods, every value of a sample with the sample's time. */
static void CheckTimes(const struct Delivery* d, int port, long samples, int perSample, double period) {
  Check(d->count == samples * perSample, "sample count", port);
  if (d->count != samples * perSample) {
    fprintf(stderr, "port %d: %ld values, not %ld\n", port, d->count, samples * perSample);
    return;
  }
  for (long i = 0; i < d->count; ++i) {
    const double expected = (double)(i / perSample) * period;
    if (fabs(d->times[i] - expected) > 5e-6 + expected * 1e-6) {
      fprintf(stderr, "port %d: value %ld at %f s, not %f\n", port, i, d->times[i], expected);
      Check(0, "times", port);
      return;
    }
  }
}

/* All four ports at the period the plan gives for 200 ms, for 10 s. */
static void CheckFourPortRun(const struct QZSensorInfo* info) {
  int32_t asked[4] = {200000, 200000, 200000, 200000}, periods[4];
  uint32_t planned[4] = {0, 0, 0, 0};
  Check(QZGetMultiSamplingFreq(0xF, asked, info, planned) == 1, "plan", -1);
  for (int p = 0; p < 4; ++p) {
    Check(planned[p] == 200000, "planned period", p);
    periods[p] = (int32_t)planned[p];
  }
  const int32_t before = QZGetTimertick();
  if (QZMeasureStart(0xF, 200000, 10000, 1, periods, 0) != 1) {
    Check(0, "start of the four-port run", -1);
    return;
  }
  const int32_t after = QZGetTimertick();
  struct Delivery d[4] = {{0}};
  Drain(0xF, 16000, d);
  const int perSample[4] = {1, 1, 3, 3};
  for (int p = 0; p < 4; ++p) CheckTimes(&d[p], p, 51, perSample[p], 0.2);
  if (failures == 0) {
    /* The run started between the two ticks: the voltage is within a count of its sine for
       one start in there. */
    const double volt = 20.0 / 16383.0;
    double best = 1e9;
    for (double s = (before - 1) / 1000.0; s <= (after + 2) / 1000.0; s += 1e-6) {
      double worst = 0;
      for (long k = 0; k < 51 && worst < best; ++k) {
        const double e = fabs(d[0].values[k] - (round(VoltageCount(s + 0.2 * k)) * volt - 10));
        if (e > worst) worst = e;
      }
      if (worst < best) best = worst;
    }
    Check(best <= volt + 1e-5, "voltage", 0);
    double sum = 0;
    for (long k = 0; k < 51; ++k) sum += d[1].values[k];
    Check(fabs(sum / 51 - 10.0) <= 0.1, "force mean", 1);
    for (long k = 0; k < 51; ++k) {
      const float* b = &d[2].values[3 * k];
      Check(fabs(b[0] - 1013.25) <= 0.5 + PressureStep, "pressure", 2);
      Check(fabs(b[1] - (1 - pow(b[0] / 1013.25, 0.190295)) * 44330) < 0.5, "altitude", 2);
      Check(b[2] == 15.0f, "temperature", 2);
      const float* h = &d[3].values[3 * k];
      Check(Within(h[0], Humidity(before / 1000.0 + 0.2 * k), Humidity((after + 2) / 1000.0 + 0.2 * k), 0.1),
            "humidity", 3);
      Check(h[1] == 20.0f, "temperature", 3);
      Check(fabs(h[2] - DewPoint(20.0, h[0])) < 0.05, "dew point", 3);
    }
  }
  QZMeasureStop();
  Release(d);
}

/* Port 0 alone at its planned 100 us for 30 s, read 700 values at a time: across the wrap of
   its ring. */
static void CheckFastStream(const struct QZSensorInfo* info) {
  int32_t asked[4] = {100, 0, 0, 0};
  uint32_t planned[4] = {0, 0, 0, 0};
  Check(QZGetMultiSamplingFreq(1, asked, info, planned) == 1 && planned[0] == 100, "plan", 0);
  if (QZMeasureStart(1, planned[0], 30000, 0, NULL, 0) != 1) {
    Check(0, "start of the stream", 0);
    return;
  }
  struct Delivery d[4] = {{0}};
  Drain(1, 700, d);
  CheckTimes(&d[0], 0, 300001, 1, 0.0001);
  QZMeasureStop();
  Release(d);
}

/* Triggered on ports 0 and 1 by port 0 rising through 0 V, 200 ms before the trigger. */
static void CheckTriggeredRun(void) {
  if (QZMeasureStart_Triger(3, 100, 1000, 0, 0, 0.0f, 1, 200) != 1) {
    Check(0, "start of the triggered run", 0);
    return;
  }
  struct Delivery d[4] = {{0}};
  Drain(3, 16000, d);
  for (int p = 0; p < 2; ++p) Check(d[p].count == 10000, "samples", p);
  if (d[0].count == 10000 && d[1].count == 10000) {
    for (long k = 0; k < 10000; ++k) {
      if (d[0].times[k] != d[1].times[k] || fabs(d[0].times[k] - (k - 2000) * 1e-4) > 1e-6) {
        Check(0, "equal times, negative before the trigger", 1);
        break;
      }
    }
    Check(d[0].values[1999] < -0.0015f && d[0].values[2000] > -0.001f && d[0].values[2000] < 0.01f,
          "the crossing at the trigger", 0);
  }
  QZMeasureStop();
  Release(d);
}


/* The force sensor zeroed reads about 0 N; the barometer's reference taken from the current
   pressure reads 0 m, one taken for -10 m reads -10 m. */
static void CheckRequests(void) {
  float values[4] = {0, 0, 0, 0};
  Check(QZRequest(1, QZ_REQ_SET_ZERO, (void*)(uintptr_t)1, 1) == 1 && QZGetLastError() == QZ_OK, "zero", 1);
  /* 40 counts of noise are 0.2 N. */
  Check(QZOneshot(1, values, 4) == 1 && fabs(values[0]) < 1.5, "zeroed force", 1);
  const int32_t altitudes[2] = {0, -10};
  for (int i = 0; i < 2; ++i) {
    Check(QZRequest(2, QZ_REQ_SET_ALTITUDE, NULL, (uint32_t)altitudes[i]) == 1 && QZGetLastError() == QZ_OK,
          "altitude reference", 2);
    /* A raw count is about 0.25 m; the pressure moves less than 0.2 m a second. */
    Check(QZOneshot(2, values, 4) == 1 && fabs(values[1] - altitudes[i]) < 1.0, "altitude", 2);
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
  CheckFourPortRun(info);
  CheckFastStream(info);
  CheckTriggeredRun();
  CheckRequests();
  if (QZClose() != 1) {
    fprintf(stderr, "close failed\n");
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
