#pragma once

// While one lives, the X server sends a held key's repeats as presses alone, without the
// release it otherwise puts before each: a release is then the key's real one. Qt tells a repeat
// from a real release and press only when it finds both together in its queue, which a busy
// machine does not promise. Other window systems, and an X server without the keyboard
// extension, are left as they are.
class DetectableKeyRepeat {
public:
    DetectableKeyRepeat();
    ~DetectableKeyRepeat();
    DetectableKeyRepeat(const DetectableKeyRepeat&) = delete;
    DetectableKeyRepeat& operator=(const DetectableKeyRepeat&) = delete;

    // The server sends no release before a repeat while this lives.
    bool active() const { return active_; }

private:
    bool active_ = false;
    bool switchedOn_ = false; // it was off before: switched off again at the end
};
