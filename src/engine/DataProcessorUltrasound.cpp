/*
 * Runs two overall-value children on the sub-buffers of one output and publishes their results as
 * a pair. AttachOutputBuffer or BindChildren creates the children, and Prepare starts them ahead
 * of this processor, whose own done_ is left at 1. ProcessBlock feeds a position to both; once
 * they are complete and done_ is 0, Evaluate collects the values, publishes them and starts the
 * children anew. Starts go through startPending_, since a child that is not done cannot be started
 * yet.
 */
#include "engine/DataProcessorUltrasound.h"

#include <cmath>

#include "buffers/values/DataBufferStatic.h"
#include "buffers/values/DataBufferUltrasound.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/DataProcessorWideband.h"

double UltrasoundLevel(double value) {
  if (m7100::IsUndefined(value) || !std::isfinite(value) || !(value > 0.0)) {
    return m7100::UndefinedValue();
  }
  // A value of 0.001 gives 0 dB and 1 gives 60 dB; values below 0.001 give negative levels.
  return 20.0 * std::log10(value / 0.001);
}

DataProcessorUltrasound::DataProcessorUltrasound() = default;
DataProcessorUltrasound::~DataProcessorUltrasound() = default;

bool DataProcessorUltrasound::MakeChildren(m7100::DataBuffer* buffer, int count) {
  children_[0].reset();
  children_[1].reset();
  startPending_[0] = startPending_[1] = false;
  output_ = dynamic_cast<m7100::DataBufferUltrasound*>(buffer);
  if (output_ == nullptr) {
    return false;
  }
  const std::uint8_t* channel = buffer->GetMeasDef().GetChannelPtrConst();
  for (int i = 0; i < count && i < 2; ++i) {
    DataBufferHolder& sub = output_->GetSubBuffer(i);
    if (!sub) {
      return false;
    }
    if (channel != nullptr) {
      // The channel has to be in the sub-buffer's definition before the child is set up on it.
      sub->GetMeasDef().SetChannel(channel);
    }
    children_[i] = std::make_unique<DataProcessorWideband>();
  }
  return true;
}

bool DataProcessorUltrasound::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status,
                                                 std::vector<CString>& errors, std::vector<CString>* warnings) {
  if (!MakeChildren(buffer, 2)) {
    return false;
  }
  // The inner definitions are the buffer's own: their ultrasonic band lies above the band a user may give an
  // overall value, and holding them to it would refuse every ultrasound measurement.
  for (int i = 0; i < 2; ++i) {
    if (!SetupChild(*children_[i], output_->GetSubBuffer(i).Get(), status, errors, warnings, true)) {
      return false;
    }
    children_[i]->SetModul(modul_);
  }
  return true;
}

bool DataProcessorUltrasound::BindChildren(m7100::DataBuffer* buffer, int count) {
  if (!MakeChildren(buffer, count)) {
    return false;
  }
  for (int i = 0; i < count && i < 2; ++i) {
    DataProcessorWideband& child = *children_[i];
    // SetupChild is not run on this path, so channels, factors and orders are copied by hand.
    child.acChannels = acChannels;
    child.acFactors = acFactors;
    child.acOrders = acOrders;
    if (!BindChildBuffer(child, *output_->GetSubBuffer(i).Get(), 1, 0.0)) {
      return false;
    }
  }
  return true;
}

bool DataProcessorUltrasound::Prepare(int argument) {
  // One child is enough, as BindChildren can bind just the first; a missing one is skipped here
  // and yields an undefined value in Evaluate.
  if (children_[0] == nullptr && children_[1] == nullptr) {
    return false;
  }
  for (auto& child : children_) {
    if (child == nullptr) {
      continue;
    }
    if (!child->PrepareAll(streams_, argument)) {
      return false;
    }
  }
  StartChildren(nullptr);
  gate_.Init(StartsFreeRunning(), 0, 0);
  done_ = 1;
  blockHold_ = 0;
  return true;
}

void DataProcessorUltrasound::StartChildren(ProcessorModul* modul) {
  startModul_ = modul;
  for (int i = 0; i < 2; ++i) {
    startPending_[i] = children_[i] != nullptr;
  }
  StartPendingChildren();
}

void DataProcessorUltrasound::StartPendingChildren() {
  for (int i = 0; i < 2; ++i) {
    // A child starts exactly when it reads as done; until then the start would be lost.
    if (startPending_[i] && children_[i] != nullptr && children_[i]->IsDone()) {
      children_[i]->StartMeasurement(startModul_);
      startPending_[i] = false;
    }
  }
}

void DataProcessorUltrasound::ProcessBlock() {
  if (stopped_ != 0) {
    return;
  }
  // Tried before the children get this position, so that a start that was waiting takes effect on
  // the current sample.
  StartPendingChildren();
  bool ready = true;
  if (children_[0] != nullptr) {
    children_[0]->ProcessBlock();
    // Kept in a flag instead of returning, because the second child has to see this position even
    // while the first is incomplete.
    ready = children_[0]->IsCompleted();
  }
  if (children_[1] != nullptr) {
    children_[1]->ProcessBlock();
    if (!children_[1]->IsCompleted()) {
      return;
    }
  }
  // Results that are complete while done_ is still 1 wait here until it is 0.
  if (ready && done_ == 0) {
    Evaluate();
  }
}

void DataProcessorUltrasound::UpdateProgress() {
  for (auto& child : children_) {
    if (child != nullptr) {
      child->UpdateProgress();
    }
  }
  DataProcessor::UpdateProgress();
}

double DataProcessorUltrasound::TakeChild(int i) {
  auto* sub = static_cast<m7100::DataBufferStatic*>(output_->GetSubBuffer(i).Get());
  sub->Lock();
  const MeasHeader& inner = sub->GetHeader();
  // The pair carries the time of the first child only, but the status bits of both.
  if (i == 0) {
    header_.time = inner.time;
  }
  header_.status |= inner.status;
  const double value = sub->GetValue();
  sub->Unlock();
  return value;
}

void DataProcessorUltrasound::Evaluate() {
  // Comes before TakeChild, which adds the children's status bits to header_.
  UpdateStatusWord();
  const double level = children_[0] != nullptr ? UltrasoundLevel(TakeChild(0)) : m7100::UndefinedValue();
  const double second = children_[1] != nullptr ? TakeChild(1) : m7100::UndefinedValue();
  done_ = 1;
  blockHold_ = 1;
  output_->Lock();
  output_->GetValues2() = {level, second};
  output_->NewData(header_, true, true);
  UnlockResult(*output_, true);
  gate_.Open();
  // Restart must precede StartChildren, or it would reset children that have just been started.
  // The gate state passed on below is the one Rearm has left.
  Restart();
  for (auto& child : children_) {
    if (child != nullptr) {
      child->OpenTriggerGate(gate_.IsOpen() ? 1 : 0);
    }
  }
  StartChildren(modul_);
}

void DataProcessorUltrasound::Restart() {
  gate_.Rearm();
  for (auto& child : children_) {
    if (child != nullptr) {
      child->Restart();
    }
  }
}

void DataProcessorUltrasound::ComputeOverall() {
  auto& values = output_->GetOnlineValues();
  const auto& pair = output_->GetValues2();
  // Bounded by two as well as by the list's size, since the pair has two entries.
  for (std::size_t i = 0; i < values.size() && i < 2; ++i) {
    values[i] = {pair[i], 0.0};
  }
}
