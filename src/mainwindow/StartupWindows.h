#pragma once

// The small windows shown while the program starts. The forms implement them; tests script them.
class StartupWindows {
public:
    virtual ~StartupWindows() = default;
    // The terms of use, modal. True when the operator accepted them: the stamp file is then
    // written, or (when it could not be) the operator was told that the acceptance holds for
    // this session only.
    virtual bool showTerms() = 0;
    // The splash, not modal, its "Loading" dots ticking at the given interval.
    virtual void showSplash(int tickMilliseconds) = 0;
    // The splash's "Please Wait!" with its ticking stopped.
    virtual void splashPleaseWait() = 0;
    virtual void unloadSplash() = 0;
    // The anti-virus warning, modal over the splash. Ticking its box rewrites os.dat.
    virtual void showAntiVirus() = 0;
};

// Looks for an installed anti-virus product that would disturb the motor timing.
class AntiVirusProbe {
public:
    virtual ~AntiVirusProbe() = default;
    virtual bool antiVirusInstalled() const = 0;
};
