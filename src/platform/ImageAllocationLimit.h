#pragma once

// Qt refuses to decode a picture whose pixels would need more memory than its allocation limit,
// so that a small file claiming an enormous size cannot exhaust memory. The limit is one value for
// the whole process: while an object of this class lives, the limit is at least `megabytes`, and
// the last one to go puts back the limit it found. Reads that run meanwhile on other threads share
// the raised limit. Any thread.
class RaisedImageAllocationLimit {
public:
    explicit RaisedImageAllocationLimit(int megabytes);
    ~RaisedImageAllocationLimit();
    RaisedImageAllocationLimit(const RaisedImageAllocationLimit &) = delete;
    RaisedImageAllocationLimit &operator=(const RaisedImageAllocationLimit &) = delete;
};
