#pragma once

// The Readings window as the benches judge a run in it: limits on every query, the voltage's
// high limit crossed now and then, and each chart shown as its histogram.

class ReadingsWindow;

void judgeRun(ReadingsWindow *window);
