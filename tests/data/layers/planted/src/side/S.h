#pragma once
#include "platform/base/P.h"
