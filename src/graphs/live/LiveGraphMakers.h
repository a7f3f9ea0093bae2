#pragma once
// Installs the makers of the live graph kinds in the graph factory; called once at program
// start (and by tests).

void RegisterLiveGraphMakers();
