/*
 * Resolves linked properties, stores a set's own packets and carries invalidations through the
 * graph of sets and producers. Reads walk a link chain to its end and take what is stored there
 * without computing it, so Update has to come first. Setters cut or change a link and then
 * invalidate. Invalidate consults the producer's flags and hands over to PassInvalidation, which
 * calls Invalidate on each dependent one level deeper.
 */
#include "datamodel/signals/SignalSet.h"

#include <algorithm>

#include "datamodel/signals/SignalTransform.h"

namespace m7100 {

namespace {

// Far beyond any real chain of links or dependents; reaching it means a cycle.
constexpr int kMaxChainLength = 64;

// One shared empty array gives GetValueVector something to return by reference when the channel is
// missing.
const std::vector<double>& EmptyValues() {
  static const std::vector<double> empty;
  return empty;
}

}  // namespace

SignalSet::SignalSet(std::wstring name, std::shared_ptr<SignalCharacteristics> prototype, SignalTransform* producer)
    : name_(std::move(name)),
      unit_(DefaultSignalUnit()),
      abscissa_(DefaultSignalAbscissa()),
      producer_(producer) {
  if (!prototype) prototype = std::make_shared<SignalCharacteristics>();
  packets_.emplace(0, std::make_shared<SignalPacket>(0, std::move(prototype)));
}

// No packet is created: until DetachValues or a write, values are read from base. Being a
// dependent is separate from the links and stays when they are dropped.
SignalSet::SignalSet(SignalSet& base, SignalTransform* producer)
    : unit_(DefaultSignalUnit()),
      abscissa_(DefaultSignalAbscissa()),
      nameLink_(&base),
      valuesLink_(&base),
      unitLink_(&base),
      abscissaLink_(&base),
      producer_(producer) {
  base.AddDependent(this);
}

SignalSet::SignalSet(SignalSet& a, SignalSet& b, SignalTransform* producer) : SignalSet(a, producer) {
  b.AddDependent(this);
}

// std::erase removes every matching entry, so a pair registered more than once is fully cleared
// too.
SignalSet::~SignalSet() {
  for (SignalSet* base : dependsOn_) std::erase(base->dependents_, this);
  for (SignalSet* dependent : dependents_) std::erase(dependent->dependsOn_, this);
}

void SignalSet::AddDependent(SignalSet* set) {
  if (!set) return;
  // Both lists are written together, because the destructor relies on each side knowing the other.
  // Duplicates are not filtered out.
  dependents_.push_back(set);
  set->dependsOn_.push_back(this);
}

void SignalSet::AddDependents(SignalSet* first, SignalSet* second) {
  AddDependent(first);
  AddDependent(second);
}

// ---- Reading

const SignalSet& SignalSet::ChainEnd(SignalSet* SignalSet::*link) const {
  const SignalSet* set = this;
  for (int i = 0; i < kMaxChainLength; ++i) {
    const SignalSet* next = set->*link;
    // A set linked to itself counts as holding the property. Finding the end takes one pass of its
    // own, so 64 passes resolve up to 63 links.
    if (!next || next == set) return *set;
    set = next;
  }
  return *this;
}

SignalSet& SignalSet::ValuesHolder() { return const_cast<SignalSet&>(ChainEnd(&SignalSet::valuesLink_)); }

const SignalSet& SignalSet::GetNameSource() const { return ChainEnd(&SignalSet::nameLink_); }

const std::shared_ptr<const SignalUnit>& SignalSet::GetUnit() const { return ChainEnd(&SignalSet::unitLink_).unit_; }

const std::shared_ptr<const SignalAbscissa>& SignalSet::GetAbscissa() const {
  return ChainEnd(&SignalSet::abscissaLink_).abscissa_;
}

const std::vector<double>& SignalSet::GetValueVector(int channel) const {
  const SignalSet& holder = ChainEnd(&SignalSet::valuesLink_);
  const auto it = holder.packets_.find(channel);
  return it == holder.packets_.end() ? EmptyValues() : it->second->values;
}

const double* SignalSet::GetValues(int channel) const {
  const std::vector<double>& values = GetValueVector(channel);
  return values.empty() ? nullptr : values.data();
}

std::shared_ptr<SignalCharacteristics> SignalSet::GetCharacteristics(int channel) {
  return ValuesHolder().GetOrCreatePacket(channel)->GetCharacteristics();
}

SignalSet& SignalSet::Update(int channel) {
  if (producer_) {
    // Prepare comes before Update because it may relink the outputs or set parameters that the
    // computation uses. Without a producer nothing happens; the links are not followed to another
    // set's producer.
    producer_->Prepare();
    producer_->Update(channel);
  }
  return *this;
}

void SignalSet::Prepare() {
  if (producer_) producer_->Prepare();
}

bool SignalSet::HoldsOwnValues() const { return &ChainEnd(&SignalSet::valuesLink_) == this; }

// ---- Writing

const std::shared_ptr<SignalPacket>& SignalSet::GetOrCreatePacket(int channel) {
  const auto it = packets_.find(channel);
  if (it != packets_.end()) return it->second;
  const auto zero = packets_.find(0);
  // A new channel copies the kind of channel 0, not its figures. A set built on links has no
  // channel 0 at first, so a channel created then gets the placeholder kind.
  std::shared_ptr<SignalCharacteristics> characteristics =
      (channel == 0 || zero == packets_.end()) ? std::make_shared<SignalCharacteristics>()
                                               : zero->second->GetCharacteristics()->CreateEmpty();
  return packets_.emplace(channel, std::make_shared<SignalPacket>(channel, std::move(characteristics)))
      .first->second;
}

std::vector<double>& SignalSet::EditValues(int channel) {
  // Invalidate first, mark second: in the other order the invalidation would clear the done flag
  // just set, and the producer would overwrite the edited values. The caller writes through the
  // returned reference after this, so a largest value read in between would be cached from the old
  // contents.
  InvalidateChannel(channel);
  MarkChanged(channel);
  valuesLink_ = nullptr;
  return GetOrCreatePacket(channel)->values;
}

std::vector<double>& SignalSet::ResizeValues(int channel, std::size_t count) {
  std::vector<double>& values = EditValues(channel);
  values.resize(count);
  return values;
}

std::vector<double>& SignalSet::ResizeValuesZeroed(int channel, std::size_t count) {
  std::vector<double>& values = ResizeValues(channel, count);
  // resize zeroes only added elements: {4, 5} resized to 3 is {4, 5, 0} until this fill.
  std::fill(values.begin(), values.end(), 0.0);
  return values;
}

std::vector<double>& SignalSet::GetOwnValueVector(int channel) {
  valuesLink_ = nullptr;
  return GetOrCreatePacket(channel)->values;
}

void SignalSet::MarkChanged(int channel) {
  if (!producer_) return;
  // Without the prepared flag the next Update would run the producer's setup, which may link the
  // values elsewhere again. An InvalidateAll would also stop here.
  producer_->SetPrepared(true);
  producer_->MarkDone(channel);
}

void SignalSet::SetName(std::wstring name) {
  nameLink_ = nullptr;
  name_ = std::move(name);
}

void SignalSet::SetUnit(std::shared_ptr<const SignalUnit> unit) {
  if (!unit) unit = DefaultSignalUnit();
  // While a link is set, unit_ is not the unit readers see, so an equal unit_ is no reason to
  // return early.
  if (IsOwn(unitLink_) && unit_->Equals(*unit)) return;
  unitLink_ = nullptr;
  unit_ = std::move(unit);
  InvalidateAll();
  // An old peak was measured in the old unit and cannot be compared with new values.
  ResetPeaks();
}

void SignalSet::SetAbscissa(std::shared_ptr<const SignalAbscissa> abscissa) {
  if (!abscissa) abscissa = DefaultSignalAbscissa();
  if (IsOwn(abscissaLink_) && abscissa_->start == abscissa->start && abscissa_->step == abscissa->step) return;
  abscissaLink_ = nullptr;
  abscissa_ = std::move(abscissa);
  InvalidateAll();
}

void SignalSet::LinkTo(SignalSet* set) {
  // The name link is set without an invalidation, since no computed value depends on it.
  nameLink_ = set;
  SetValuesLink(set);
  SetUnitLink(set);
  SetAbscissaLink(set);
}

void SignalSet::SetValuesLink(SignalSet* set) {
  // Producers relink on every setup; an unchanged link must not throw away computed values below.
  if (set == valuesLink_) return;
  valuesLink_ = set;
  InvalidateValues();
}

void SignalSet::SetUnitLink(SignalSet* set) {
  if (set == unitLink_) return;
  unitLink_ = set;
  InvalidateAll();
  ResetPeaks();
}

void SignalSet::SetAbscissaLink(SignalSet* set) {
  if (set == abscissaLink_) return;
  abscissaLink_ = set;
  InvalidateAll();
}

void SignalSet::DetachValues(std::shared_ptr<SignalCharacteristics> prototype) {
  if (IsOwn(valuesLink_)) return;
  // The kind has to be taken before the link is dropped, as afterwards ValuesHolder would be this
  // set. Packets left from an earlier detached period are reused, with their old values until
  // something writes them.
  if (!prototype) prototype = ValuesHolder().GetCharacteristics(0)->CreateEmpty();
  for (auto& [channel, packet] : packets_) packet->SetCharacteristics(channel == 0 ? prototype : prototype->CreateEmpty());
  if (packets_.find(0) == packets_.end()) packets_.emplace(0, std::make_shared<SignalPacket>(0, prototype));
  valuesLink_ = nullptr;
  InvalidateValues();
}

// ---- Invalidation

void SignalSet::InvalidateAll() { Invalidate(Scope::All, 0, 0); }

void SignalSet::InvalidateValues() { Invalidate(Scope::Values, 0, 0); }

void SignalSet::InvalidateChannel(int channel) { Invalidate(Scope::Channel, channel, 0); }

void SignalSet::Invalidate(Scope scope, int channel, int depth) {
  // Stops the recursion when dependents form a cycle.
  if (depth > kMaxChainLength) return;
  if (!producer_) {
    PassInvalidation(scope, channel, depth);
    return;
  }
  // The flags are cleared before anything is passed on, so a path leading back to this producer
  // ends there. Forgetting the setup also forgets all channels, while the narrower scopes leave
  // the setup standing.
  switch (scope) {
    case Scope::All:
      if (!producer_->IsPrepared()) return;
      producer_->SetPrepared(false);
      producer_->ClearAllDone();
      break;
    case Scope::Values:
      if (!producer_->AnyDone()) return;
      producer_->ClearAllDone();
      break;
    case Scope::Channel:
      if (!producer_->IsDone(channel)) return;
      producer_->ClearDone(channel);
      break;
  }
  // The producer forgot what it computed for all of its outputs, so all of them pass
  // the invalidation on (the next output it reaches finds nothing left to forget).
  const std::vector<SignalSet*>& outputs = producer_->GetOutputs();
  for (SignalSet* output : outputs) output->PassInvalidation(scope, channel, depth);
  // A set may name a producer that does not list it as an output; its dependents must still hear
  // of the change.
  if (std::find(outputs.begin(), outputs.end(), this) == outputs.end()) PassInvalidation(scope, channel, depth);
}

void SignalSet::PassInvalidation(Scope scope, int channel, int depth) {
  // Only the largest values are forgotten on the way down; peaks survive until ResetPeaks.
  for (SignalSet* dependent : dependents_) dependent->Invalidate(scope, channel, depth + 1);
  if (scope == Scope::Channel) {
    const auto it = packets_.find(channel);
    if (it != packets_.end()) it->second->GetCharacteristics()->Invalidate();
    return;
  }
  for (auto& [id, packet] : packets_) packet->GetCharacteristics()->Invalidate();
}

void SignalSet::ResetPeaks() { ResetPeaks(0); }

void SignalSet::ResetPeaks(int depth) {
  if (depth > kMaxChainLength) return;
  for (auto& [id, packet] : packets_) packet->GetCharacteristics()->ResetPeak();
  // No producer flag is tested here, so peaks are reset even below a producer with nothing
  // computed.
  for (SignalSet* dependent : dependents_) dependent->ResetPeaks(depth + 1);
}

}  // namespace m7100
