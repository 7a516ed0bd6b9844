#!/usr/bin/env python3
# Writes, with Python's own wave module, the image that three 16-bit mono samples at 8000 per
# second make, reads it back with the same module, and prints it as hexadecimal bytes; the
# output is committed as three_samples.hex beside this script.
import io
import struct
import wave

SAMPLES = (1, -2, 32767)

buffer = io.BytesIO()
with wave.open(buffer, "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(8000)
    w.writeframes(struct.pack("<3h", *SAMPLES))
image = buffer.getvalue()

with wave.open(io.BytesIO(image), "rb") as r:
    assert (r.getnchannels(), r.getsampwidth(), r.getframerate(), r.getnframes()) == (1, 2, 8000, 3)
    assert struct.unpack("<3h", r.readframes(3)) == SAMPLES

print(image.hex())
