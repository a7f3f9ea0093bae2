#pragma once
// The validation of each settings record of a measurement definition: every check of
// the record's type runs (also after one failed, so that all problems are reported)
// with the record's default value of the same field as fallback. The type is the
// definition's effective type. A record without checks accepts everything.

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"

bool ValidateSettings(StatSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(TimeSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(OrbitSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(SpectrumSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(Spectrum2Settings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(SpeedSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(DcSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(KloxSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(Klox2Settings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(OrdaSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(ApsSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(FrfSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(EnvStatSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(EnvSpectrumSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(EnvTimeSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(CenterLineSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
// 17 and 33.
bool ValidateSettings(SmaxSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(BinarySettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(OctaveSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(SoundLevelSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(EqSoundLevelSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(CepstrumSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(KovanSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
// The order is checked where it is used (fixed frequency 0) and, as before, where the
// fixed frequency is above it.
bool ValidateSettings(PhaseShiftSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
// The recording's sample rate and its length and trigger settings.
bool ValidateSettings(RecordSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(FilteredOrbitSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(OrderSpectrumSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
bool ValidateSettings(McsaSettings& record, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits);
// Records without checks: 26, 27, 30, 31, 36 to 46.
template <class Record>
bool ValidateSettings(Record&, MeasType, const ValidationOptions&, const MeasDefLimits&) {
  return true;
}

bool ValidateSettings(DensityParams& params, const ValidationOptions& options, const MeasDefLimits& limits);
bool ValidateSettings(MinMaxParams& params, const ValidationOptions& options, const MeasDefLimits& limits);

// The longest pretrigger a recording allows: its length, or no limit for a recording
// that is stopped by hand (length 0).
float MaxPretriggerMinutes(const AcqExtraParams& extra);
