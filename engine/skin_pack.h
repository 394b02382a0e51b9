// SkinPack: the reader of the skin pack file and the starter of the sound library. The
// program holds one for the life of the run.
#pragma once

class SkinPack {
public:
    SkinPack() = default;
    SkinPack(const SkinPack&) = delete;
    SkinPack& operator=(const SkinPack&) = delete;
};
