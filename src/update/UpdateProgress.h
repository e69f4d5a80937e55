#pragma once

namespace bw::update {

// Where the update steps report how far they are (0 to 100); the update dialog's
// progress bar implements it.
class UpdateProgress
{
public:
    virtual ~UpdateProgress() = default;
    virtual void setValue(int value) = 0;
};

inline void report(UpdateProgress *progress, int value)
{
    if (progress)
        progress->setValue(value);
}

} // namespace bw::update
