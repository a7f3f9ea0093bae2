#pragma once
// Runs the filter trees of several channels over their current block. The trees are walked level by level
// (resampling chains, high-passes, integration corrections, low-passes, envelope and zoom stages, delays), every channel's stages of a level
// before the next level, so that the biquad stages of a level, which read only stages of earlier levels,
// run up to four side by side: their cascades are independent and take about the time of one. Each stage's
// output is the one its own Process gives, bit for bit.

class FilterCache;

// caches[0 .. count), each over its channel's current block.
void ProcessFilterTrees(FilterCache* const* caches, int count);
