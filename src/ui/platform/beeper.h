// A tone of a given frequency and length.
#pragma once

class IBeeper {
public:
    virtual ~IBeeper() = default;
    // Starts the tone and returns at once; it never blocks the window.
    virtual void Beep(int nFrequencyHz, int nDurationMs) = 0;
};
