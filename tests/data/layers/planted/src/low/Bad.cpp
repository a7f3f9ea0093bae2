#include "low/Good.h"

  #  include "high/Top.h"  // planted
