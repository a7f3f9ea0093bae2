#pragma once
// A named collection of per-channel value arrays that share one unit and one abscissa:
// the curves of the frequency-response and amplitude-phase buffers and of their graphs.
//
// A set can take its name, values, unit or abscissa from another set through a link
// instead of holding its own; each property follows its chain of links to the set that
// holds it. A set whose contents a transform computes names it as its producer; readers
// call Update before reading, which lets the producer set up and compute the channel
// once until an invalidation says its inputs changed. Invalidations run down to the
// dependents (the sets whose links or producers read this set).
//
// Links, producers and dependents are plain pointers: a set must not outlive the sets it
// links to, and its producer must outlive it (both are members of the same buffer). A
// set that is destroyed takes itself off the dependents lists it was on, and off the
// lists of its own dependents, so that no list keeps a dangling entry.
//
// Sets carry no lock: their owner's lock guards every reader and writer.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/signals/SignalAbscissa.h"
#include "datamodel/signals/SignalCharacteristics.h"
#include "datamodel/signals/SignalPacket.h"
#include "datamodel/signals/SignalUnit.h"

namespace m7100 {

class SignalTransform;

class SignalSet {
 public:
  // An independent set: default unit and abscissa, no links, and a channel-0 packet with
  // the given characteristics (the placeholder kind when null). Every further channel
  // gets characteristics of the kind of channel 0.
  SignalSet(std::wstring name, std::shared_ptr<SignalCharacteristics> prototype, SignalTransform* producer = nullptr);
  // All four links to base; a dependent of base.
  SignalSet(SignalSet& base, SignalTransform* producer);
  // All four links to a; a dependent of both a and b.
  SignalSet(SignalSet& a, SignalSet& b, SignalTransform* producer);
  ~SignalSet();
  SignalSet(const SignalSet&) = delete;
  SignalSet& operator=(const SignalSet&) = delete;

  void AddDependent(SignalSet* set);
  void AddDependents(SignalSet* first, SignalSet* second);

  // ---- Reading (each follows its chain of links)

  // The set whose name is shown.
  const SignalSet& GetNameSource() const;
  // This set's own name (GetNameSource().GetName() is the name shown).
  const std::wstring& GetName() const { return name_; }
  const std::shared_ptr<const SignalUnit>& GetUnit() const;
  const std::shared_ptr<const SignalAbscissa>& GetAbscissa() const;
  // The channel's values in the set that holds them; an empty array (nothing created)
  // for a channel it does not have.
  const std::vector<double>& GetValueVector(int channel) const;
  // The first value, or null when there is none.
  const double* GetValues(int channel) const;
  // The characteristics of the channel in the set that holds the values; the packet is
  // created there when missing.
  std::shared_ptr<SignalCharacteristics> GetCharacteristics(int channel);

  // Lets the producer set up and compute the channel (each once per invalidation).
  SignalSet& Update(int channel);
  // Lets the producer set up only.
  void Prepare();

  // True when no values link leads elsewhere: the set's own packets are what readers see.
  bool HoldsOwnValues() const;
  SignalTransform* GetProducer() const { return producer_; }

  // ---- Writing

  const std::shared_ptr<SignalPacket>& GetOrCreatePacket(int channel);
  // For hand-written values: invalidates the channel, marks it done so that the producer
  // leaves it alone, drops the values link (for the whole set) and returns the set's own
  // array of the channel.
  std::vector<double>& EditValues(int channel);
  // As EditValues, then resized to count (new elements 0).
  std::vector<double>& ResizeValues(int channel, std::size_t count);
  // As ResizeValues, then all count values 0.
  std::vector<double>& ResizeValuesZeroed(int channel, std::size_t count);
  // For producers writing their outputs: drops the values link and returns the set's own
  // array, without invalidating or marking anything.
  std::vector<double>& GetOwnValueVector(int channel);
  // With a producer: marks it prepared and the channel done.
  void MarkChanged(int channel);

  void SetName(std::wstring name);
  // Nothing happens when no unit link is set and the unit equals the current one;
  // otherwise drops the unit link, takes the unit (the default unit for null),
  // invalidates everything and resets the peaks.
  void SetUnit(std::shared_ptr<const SignalUnit> unit);
  // Nothing happens when no abscissa link is set and start and step are those of the
  // current one; otherwise drops the link, takes it and invalidates everything.
  void SetAbscissa(std::shared_ptr<const SignalAbscissa> abscissa);

  // All four links to the set (null drops them), each with its invalidation.
  void LinkTo(SignalSet* set);
  // Each acts only when the link changes.
  void SetValuesLink(SignalSet* set);
  void SetUnitLink(SignalSet* set);
  void SetAbscissaLink(SignalSet* set);

  // Makes a set that reads its values through a link hold its own packets again, with
  // the given characteristics on channel 0 and empty ones of that kind on the others
  // (null: the kind of channel 0 of the linked set). A set without values link is left
  // as it is.
  void DetachValues(std::shared_ptr<SignalCharacteristics> prototype);

  // Invalidations stop at a set whose producer has nothing to forget (not prepared, no
  // channel done, or not this channel): nothing below it can have been computed since.
  // When a producer does forget, every output of that producer passes the invalidation
  // on, not only the set it came through.
  void InvalidateAll();
  void InvalidateValues();
  void InvalidateChannel(int channel);
  void ResetPeaks();

 private:
  enum class Scope { All, Values, Channel };

  // The end of a chain of links; a chain longer than any real one is taken for a cycle
  // and ends at the set itself.
  const SignalSet& ChainEnd(SignalSet* SignalSet::*link) const;
  SignalSet& ValuesHolder();
  bool IsOwn(const SignalSet* link) const { return !link || link == this; }

  void Invalidate(Scope scope, int channel, int depth);
  // The part of an invalidation below the producer test: dependents, then own packets.
  void PassInvalidation(Scope scope, int channel, int depth);
  void ResetPeaks(int depth);
  void DropFromList(std::vector<SignalSet*>& list);

  std::wstring name_;
  std::shared_ptr<const SignalUnit> unit_;
  std::shared_ptr<const SignalAbscissa> abscissa_;
  std::map<int, std::shared_ptr<SignalPacket>> packets_;
  SignalSet* nameLink_ = nullptr;
  SignalSet* valuesLink_ = nullptr;
  SignalSet* unitLink_ = nullptr;
  SignalSet* abscissaLink_ = nullptr;
  SignalTransform* producer_ = nullptr;
  std::vector<SignalSet*> dependents_;
  std::vector<SignalSet*> dependsOn_;  // the sets whose dependents list holds this set
};

}  // namespace m7100
