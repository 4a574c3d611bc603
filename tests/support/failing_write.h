// A full disk for the archive: a test cannot have a real one, so the write
// function of archives over descriptors is replaced while the object lives.
#pragma once

// The first nWritesBeforeFailure writes go through; every later one fails
// with ENOSPC. The destructor puts the system's write back.
class CFullDiskWrites {
public:
    explicit CFullDiskWrites(int nWritesBeforeFailure);
    ~CFullDiskWrites();
    CFullDiskWrites(const CFullDiskWrites&) = delete;
    CFullDiskWrites& operator=(const CFullDiskWrites&) = delete;
};
