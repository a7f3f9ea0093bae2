#!/usr/bin/env python3
"""Reads a WAV file and writes what it found as JSON: every header byte by the RIFF rules
with struct (the format chunk's fields, the records of a "chnl" chunk: scale, sensitivity,
UTF-16 name), the samples as scipy's WAV reader gives them, as integers, one list per frame.
Usage: read_wav.py file.wav out.json"""
import json
import struct
import sys
import warnings

from scipy.io import wavfile

PCM_GUID = bytes([1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])


def main(path, out):
    data = open(path, "rb").read()
    riff, size, wave = struct.unpack_from("<4sI4s", data, 0)
    result = {"riff": riff.decode("latin-1"), "riffSize": size, "wave": wave.decode("latin-1"),
              "fileSize": len(data), "chunks": []}
    pos = 12
    fmt = None
    while pos + 8 <= len(data):
        cid, csize = struct.unpack_from("<4sI", data, pos)
        body = data[pos + 8:pos + 8 + csize]
        result["chunks"].append([cid.decode("latin-1"), csize, pos])
        if cid == b"fmt ":
            tag, ch, rate, avg, align, bits = struct.unpack_from("<HHIIHH", body, 0)
            fmt = {"tag": tag, "channels": ch, "rate": rate, "avgBytes": avg, "blockAlign": align, "bits": bits}
            if csize >= 40:
                cb, valid, mask = struct.unpack_from("<HHI", body, 16)
                fmt.update({"cbSize": cb, "validBits": valid, "mask": mask,
                            "pcmGuid": body[24:40] == PCM_GUID})
            result["fmt"] = fmt
        elif cid == b"chnl":
            records = []
            for i in range(csize // 56):
                scale, sens = struct.unpack_from("<dd", body, i * 56)
                units = struct.unpack_from("<20H", body, i * 56 + 16)
                name = []
                for u in units:
                    if u == 0:
                        break
                    name.append(u)
                records.append({"scale": scale, "sensitivity": sens,
                                "name": bytes(struct.pack("<%dH" % len(name), *name)).decode("utf-16-le"),
                                "terminated": 0 in units})
            result["chnl"] = records
        elif cid == b"data":
            result["dataSize"] = csize
        pos += 8 + csize + (csize & 1)
    if "dataSize" in result:
        result["frames"] = read_samples(path, fmt)
    json.dump(result, open(out, "w"))


def read_samples(path, fmt):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # the "chnl" chunk is ours; scipy skips it
        rate, samples = wavfile.read(path)
    if rate != fmt["rate"]:
        raise SystemExit("scipy reads rate %d, the format chunk says %d" % (rate, fmt["rate"]))
    if samples.ndim == 1:
        samples = samples.reshape(-1, 1)
    if fmt["bits"] == 24:
        samples = samples >> 8  # scipy gives 24-bit samples as int32 shifted left by 8
    return samples.astype("int64").tolist()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
