#pragma once
#include "side/S.h"
