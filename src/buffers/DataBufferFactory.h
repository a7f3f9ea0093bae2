#pragma once
// The one place where data buffers are made: the measurement type picks the class.

#include <memory>

#include "datamodel/measdef/MeasDef.h"

class ProjectItem;

namespace m7100 {

class DataBuffer;
class ItemOwnerProject;

// The buffer class of the type: 35 (minimum and maximum) builds the class of its inner
// type, 11 a PAS buffer for estimator 3 and an FRF buffer otherwise. Null for 5, 8, 0,
// codes above 46, a wrapper (34 or 35) wrapping a wrapper, and when memory runs out.
std::unique_ptr<DataBuffer> CreateDataBuffer(MeasType type, MeasType innerType, const MeasDef& def);

// A buffer for a measurement item with a copy of the item, the owner project (may be
// null) and a clean live state. Null for no item, an item that is not a measurement and
// a type without a buffer.
std::unique_ptr<DataBuffer> CreateDataBufferForItem(const ProjectItem* item, ItemOwnerProject* project);

}  // namespace m7100
