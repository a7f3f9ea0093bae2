// Speed sources of a measurement: one run-time source per distinct speed-source parameter, connected to the
// board device whose samples it needs.

#include <exception>

#include "analysis/speed/SpeedSourceAcSignal.h"
#include "analysis/speed/SpeedSourceAcSpectrum.h"
#include "analysis/speed/SpeedSourceDc.h"
#include "analysis/speed/SpeedSourceNoSpeed.h"
#include "analysis/speed/SpeedSourceOtherCell.h"
#include "analysis/speed/SpeedSourceSelfDetection.h"
#include "analysis/speed/SpeedSourceValue.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "core/log/Logger.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "engine/EngineModul.h"
#include "engine/MeasEngine.h"
#include "engine/SpeedSourceSinks.h"
#include "settings/InstrumentGlobals.h"

namespace {

using SignalAnalysis::SpeedSource;

// The followed buffer of an other-cell source, read under its own lock.
class FollowedDataBuffer : public SignalAnalysis::FollowedBuffer {
 public:
  // The buffer is not owned and must stay alive as long as a speed source follows it.
  explicit FollowedDataBuffer(m7100::DataBuffer* buffer) : buffer_(buffer) {}
  void Lock() override { buffer_->Lock(); }
  void Unlock() override { buffer_->Unlock(); }
  // Returns a reference into the buffer rather than a copy, so the caller has to hold Lock while
  // reading it.
  const MeasHeader& GetHeader() const override { return buffer_->GetHeader(); }

 private:
  m7100::DataBuffer* buffer_;
};

// Both AC kinds share one text, and the default covers the other-cell kind as well as types not
// listed.
const wchar_t* MismatchText(std::uint32_t type) {
  switch (type) {
    case m7100::kSpeedSourceCommon:
      return L"MeasEngine::CreateSpeedSource error: uncompatible params for common speed source";
    case m7100::kSpeedSourceNoSpeed:
      return L"MeasEngine::CreateSpeedSource error: uncompatible params for no speed speed source";
    case m7100::kSpeedSourceDc:
      return L"MeasEngine::CreateSpeedSource error: uncompatible params for dc speed source";
    case m7100::kSpeedSourceAcSignal:
    case m7100::kSpeedSourceAcSpectrum:
      return L"MeasEngine::CreateSpeedSource error: uncompatible params for ac signal speed source";
    case m7100::kSpeedSourceValue:
      return L"MeasEngine::CreateSpeedSource error: uncompatible params for value speed source";
    case m7100::kSpeedSourceSelfDetectionInterval:
      return L"MeasEngine::CreateSpeedSource error: uncompatible params for self detection interval speed source";
    case m7100::kSpeedSourceSelfDetectionValue:
      return L"MeasEngine::CreateSpeedSource error: uncompatible params for self detection value speed source";
    case m7100::kSpeedSourceSelfDetectionLineFreq:
      return L"MeasEngine::CreateSpeedSource error: uncompatible params for self detection line freq speed source";
    default:
      return L"MeasEngine::CreateSpeedSource error: uncompatible params for other cell speed source";
  }
}

// The parameter as its kind's class; null (with the mismatch line) when it is of another class.
template <class Param>
const Param* As(const m7100::SpeedSourceParam& param) {
  // A parameter states its kind twice, through GetType and through its class. The switch in
  // CreateSpeedSource goes by the first, and this cast checks the second before fields of the
  // class are read; the pointer form gives null on a mismatch instead of throwing.
  const auto* typed = dynamic_cast<const Param*>(&param);
  if (typed == nullptr) {
    MainLog.WriteLog(0, MismatchText(param.GetType()));
  }
  return typed;
}

}  // namespace

// Looks for an equal parameter first, then builds the source for the kind and records it in
// speedSources_. DC and AC sources are also connected to the module of their channel, which can
// open a board that had no module so far. A null result is normal for the common speed, so callers
// must accept it without treating it as an error.
std::shared_ptr<SpeedSource> MeasEngine::CreateSpeedSource(const m7100::SpeedSourceParam* param, bool cellOnly) {
  if (param == nullptr) {
    return nullptr;
  }
  const std::string json = SerializeSpeedSourceParam(param);
  // Tested before the search for an existing source, so a board is refused a cell-only kind even
  // when a processor already uses an equal one.
  if (!cellOnly && param->IsDataCellOnly()) {
    MainLog.WriteLog(0, L"MeasEngine::CreateSpeedSource error: trying to create forbidden data cell only speed "
                        L"source");
    return nullptr;
  }
  // Compares by content, not by address. Two boards that name the same DC channel with equal
  // settings get one source, and its sink is added to the module only once; a second sink would
  // deliver each sample twice.
  for (const auto& source : speedSources_) {
    const m7100::SpeedSourceParam* existing = source->GetParams();
    if (existing != nullptr && existing->Equals(*param)) {
      MainLog.WriteLog(-1, L"MeasEngine::CreateSpeedSource: already created");
      return source;
    }
  }
  Instrument* instrument = context_.instrument;
  // Without an instrument the layout falls back to 4 channels per board, and without global
  // settings the peak schema and tolerance below are both 5.
  const int acPerBoard = instrument != nullptr ? static_cast<int>(instrument->acPerBoard) : 4;
  const int dcPerBoard = instrument != nullptr ? static_cast<int>(instrument->dcPerBoard) : 4;
  const std::uint32_t peakSchema = context_.globals != nullptr ? context_.globals->peakSchema : 5;
  const unsigned tolerance = context_.globals != nullptr ? context_.globals->speedDetectionTolerance : 5;
  // The module of the board that carries a global channel; null (logged) when there is none.
  auto modulOf = [&](std::uint32_t channel, int perBoard) -> EngineModul* {
    const int address = SignalAnalysis::BoardAddressOf(channel, perBoard);
    EngineModul* modul = instrument != nullptr ? GetModul(instrument->GetBoard(address)) : nullptr;
    if (modul == nullptr) {
      MainLog.WriteLog(0, L"MeasEngine::CreateSpeedSource error: hw module not found");
    }
    return modul;
  };
  // Stores one shared pointer in speedSources_ and returns another as the base type. The list
  // keeps the source alive for later users until Close clears it.
  auto keep = [this](std::shared_ptr<SpeedSource> source) {
    speedSources_.push_back(source);
    return source;
  };
  try {
    switch (param->GetType()) {
      case m7100::kSpeedSourceCommon:
        // Both outcomes return null; the cast only decides whether the normal line or the mismatch
        // line is logged.
        if (As<m7100::SpeedSourceCommonParam>(*param) != nullptr) {
          MainLog.WriteLog(-1, L"MeasEngine::CreateSpeedSource COMMON");
        }
        return nullptr;
      case m7100::kSpeedSourceNoSpeed: {
        const auto* typed = As<m7100::SpeedSourceNoSpeedParam>(*param);
        if (typed == nullptr) {
          return nullptr;
        }
        // Added to the list without a sink: unlike the DC and AC kinds, this one takes no samples
        // from a board module. The fixed value and the self-detection kinds below are handled the
        // same way.
        auto source = keep(std::make_shared<SignalAnalysis::SpeedSourceNoSpeed>(*typed));
        MainLog.WriteLog(-1, L"MeasEngine::CreateSpeedSource NO SPEED");
        return source;
      }
      case m7100::kSpeedSourceDc: {
        const auto* typed = As<m7100::SpeedSourceDcParam>(*param);
        if (typed == nullptr) {
          return nullptr;
        }
        // Held under its own class and passed to keep separately, because keep returns the base
        // type while the log line and the sink use the DC source itself.
        auto source = std::make_shared<SignalAnalysis::SpeedSourceDc>(*typed, dcPerBoard);
        keep(source);
        MainLog.WriteLog(-1, L"MeasEngine::CreateSpeedSource DC: dcChannel = %d, addr = %d, modulChannel = %d",
                         typed->channel, SignalAnalysis::BoardAddressOf(typed->channel, dcPerBoard),
                         source->GetChannel());
        if (EngineModul* modul = modulOf(typed->channel, dcPerBoard)) {
          // DC sources listen per channel, whereas the AC sources below are fed through block
          // sinks.
          modul->AddChannelSink(std::make_shared<DcSpeedSink>(source));
        }
        return source;
      }
      case m7100::kSpeedSourceAcSignal:
      case m7100::kSpeedSourceAcSpectrum: {
        // Both AC kinds share this base pointer, so logging and connecting are written once. They
        // differ only in parameter class, source class and the peak schema, which the spectrum
        // source alone receives.
        std::shared_ptr<SignalAnalysis::SpeedSourceAc> source;
        std::uint32_t channel = 0;
        if (param->GetType() == m7100::kSpeedSourceAcSignal) {
          const auto* typed = As<m7100::SpeedSourceAcSignalParam>(*param);
          if (typed == nullptr) {
            return nullptr;
          }
          channel = typed->channel;
          source = std::make_shared<SignalAnalysis::SpeedSourceAcSignal>(*typed, acPerBoard);
        } else {
          const auto* typed = As<m7100::SpeedSourceAcSpectrumParam>(*param);
          if (typed == nullptr) {
            return nullptr;
          }
          channel = typed->channel;
          source = std::make_shared<SignalAnalysis::SpeedSourceAcSpectrum>(*typed, acPerBoard, peakSchema);
        }
        // Recorded before the module is looked up, so an equal request made from then on finds
        // this source.
        keep(source);
        MainLog.WriteLog(-1,
                         param->GetType() == m7100::kSpeedSourceAcSignal
                             ? L"MeasEngine::CreateSpeedSource AC SIGNAL: acChannel = %d, addr = %d, modulChannel = %d"
                             : L"MeasEngine::CreateSpeedSource AC SPECTRUM: acChannel = %d, addr = %d, "
                               L"modulChannel = %d",
                         channel, SignalAnalysis::BoardAddressOf(channel, acPerBoard), source->GetChannel());
        if (EngineModul* modul = modulOf(channel, acPerBoard)) {
          modul->AddBlockSink(std::make_shared<AcSpeedSink>(source));
        }
        return source;
      }
      case m7100::kSpeedSourceValue: {
        const auto* typed = As<m7100::SpeedSourceValueParam>(*param);
        if (typed == nullptr) {
          return nullptr;
        }
        auto source = keep(std::make_shared<SignalAnalysis::SpeedSourceValue>(*typed));
        MainLog.WriteLog(-1, L"MeasEngine::CreateSpeedSource VALUE");
        return source;
      }
      case m7100::kSpeedSourceSelfDetectionInterval: {
        const auto* typed = As<m7100::SpeedSourceSelfDetectionIntervalParam>(*param);
        if (typed == nullptr) {
          return nullptr;
        }
        auto source = keep(std::make_shared<SignalAnalysis::SpeedSourceSelfDetectionInterval>(*typed));
        MainLog.WriteLog(-1, L"MeasEngine::CreateSpeedSource SELF DETECTION INTERVAL %hs", json);
        return source;
      }
      case m7100::kSpeedSourceSelfDetectionValue: {
        const auto* typed = As<m7100::SpeedSourceSelfDetectionValueParam>(*param);
        if (typed == nullptr) {
          return nullptr;
        }
        // The tolerance from the global settings goes to this kind and to the line-frequency kind,
        // but not to the interval kind above.
        auto source = keep(std::make_shared<SignalAnalysis::SpeedSourceSelfDetectionValue>(*typed, tolerance));
        MainLog.WriteLog(-1, L"MeasEngine::CreateSpeedSource SELF DETECTION VALUE %hs", json);
        return source;
      }
      case m7100::kSpeedSourceSelfDetectionLineFreq: {
        const auto* typed = As<m7100::SpeedSourceSelfDetectionLineFreqParam>(*param);
        if (typed == nullptr) {
          return nullptr;
        }
        // Builds an ordinary AC signal parameter in which only the channel is set and the other
        // fields keep their defaults. An equal AC source already in the list is therefore reused
        // instead of a second one being connected to the same channel.
        m7100::SpeedSourceAcSignalParam line;
        line.channel = typed->lineFreqChannel;
        // Calls this method again, one level deep only, since an AC signal source needs no further
        // source. The inner call records the line source first, so in speedSources_ it stands
        // ahead of the source that uses it. The cast gives null when no line source came back.
        auto lineSource = std::dynamic_pointer_cast<SignalAnalysis::SpeedSourceAcSignal>(CreateSpeedSource(&line, true));
        auto source = keep(
            std::make_shared<SignalAnalysis::SpeedSourceSelfDetectionLineFreq>(*typed, lineSource, tolerance));
        MainLog.WriteLog(-1, L"MeasEngine::CreateSpeedSource SELF DETECTION LINE FREQ %hs", json);
        return source;
      }
      case m7100::kSpeedSourceOtherCell: {
        const auto* typed = As<m7100::SpeedSourceOtherCellParam>(*param);
        if (typed == nullptr) {
          return nullptr;
        }
        // Finds only buffers whose processor is already attached to a module, so the followed
        // buffer has to be added before the source is requested.
        m7100::DataBuffer* buffer = FindBuffer(typed->sourceId);
        if (buffer == nullptr) {
          MainLog.WriteLog(0, L"MeasEngine::CreateSpeedSource error: speed source buffer not found");
          return nullptr;
        }
        // The adapter lets the source lock the buffer and read its header without depending on
        // DataBuffer itself.
        auto source = keep(std::make_shared<SignalAnalysis::SpeedSourceOtherCell>(
            *typed, std::make_shared<FollowedDataBuffer>(buffer)));
        MainLog.WriteLog(-1, L"MeasEngine::CreateSpeedSource OTHER CELL %hs", json);
        return source;
      }
      default:
        // A kind without a case of its own is logged and treated like a missing source.
        MainLog.WriteLog(0, L"MeasEngine::CreateSpeedSource UNKNOWN SPEED SOURCE");
        return nullptr;
    }
  } catch (const std::exception&) {
    // An exception thrown while a source is built or connected ends here as a null result, so the
    // set-up of the remaining modules can go on.
    return nullptr;
  }
}
