#pragma once
#include "platform/base/P.h"
#include "Beside.h"
#include <vector>
