// The sampled pixel test at its worst, timed beside a bare walk of the same grid over the masks.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "benchSupport.h"
#include "media/collisionMask.h"
#include "play/collision.h"
#include "system/window.h"
#include "testSupport.h"

namespace {

constexpr int kPasses = 5000;
// As large as the largest obstacle reaches: 250 wide, 230 high.
constexpr int kPictureW = 250;
constexpr int kPictureH = 230;
// The last point of the 4-pixel grid laid from the overlap's corner.
constexpr int kLastSampleX = (kPictureW - 1) / kSampleStep * kSampleStep;
constexpr int kLastSampleY = (kPictureH - 1) / kSampleStep * kSampleStep;

struct Pictures {
    SDL_Surface* solid = nullptr;  // opaque everywhere
    SDL_Surface* sparse = nullptr; // see-through everywhere but the last sample
    SDL_Rect box = {0, 0, kPictureW, kPictureH};
};

Pictures pictures;

bool gameTest() {
    return picturesOverlap(pictures.solid, nullptr, pictures.box, pictures.sparse, nullptr,
                           pictures.box);
}

// The least a sampled test can do: read both masks at every grid point until both are opaque.
bool bareWalk() {
    const CollisionMask* a = findCollisionMask(pictures.solid);
    const CollisionMask* b = findCollisionMask(pictures.sparse);
    for (int y = 0; y < kPictureH; y += kSampleStep) {
        for (int x = 0; x < kPictureW; x += kSampleStep) {
            if (a->opaqueAt(x, y) && b->opaqueAt(x, y)) {
                return true;
            }
        }
    }
    return false;
}

void benchWorstOverlap(benchmark::State& state) {
    if (!gameTest() || !bareWalk()) {
        state.SkipWithError("the two pictures should touch at the last sample only");
        return;
    }
    bench_support::measurePair(
        state, "pixel test, worst case", [] { benchmark::DoNotOptimize(gameTest()); },
        [] { benchmark::DoNotOptimize(bareWalk()); });
}

bool setUpPictures() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    screen = SDL_SetVideoMode(kScreenWidth, kScreenHeight, kScreenDepth, SDL_SWSURFACE);
    if (screen == nullptr) {
        return false;
    }
    pictures.solid = testing_support::makeSheet(kPictureW, kPictureH);
    testing_support::paintOpaque(pictures.solid, 0, 0, kPictureW, kPictureH);
    pictures.sparse = testing_support::makeSheet(kPictureW, kPictureH);
    testing_support::paintOpaque(pictures.sparse, kLastSampleX, kLastSampleY, 1, 1);
    addCollisionMask(pictures.solid);
    addCollisionMask(pictures.sparse);
    return true;
}

void tearDownPictures() {
    freeCollisionMasks();
    SDL_FreeSurface(pictures.solid);
    SDL_FreeSurface(pictures.sparse);
    SDL_Quit();
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!setUpPictures()) {
        return 1;
    }
    benchmark::RegisterBenchmark("pixelTest/worstOverlap", benchWorstOverlap)
        ->UseManualTime()
        ->Iterations(kPasses)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    bench_support::printTable();
    tearDownPictures();
    benchmark::Shutdown();
    return 0;
}
