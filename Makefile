# The two commands of the README: `make run` and `make test`.
BUILD_DIR := build

.PHONY: run test build deps configure bench package fuzz fuzz-smoke clean

run: build
	$(BUILD_DIR)/src/app/rivo

test: build
	ctest --preset default
	@if command -v clang++ >/dev/null 2>&1; then $(MAKE) --no-print-directory fuzz-smoke; fi

build: configure
	cmake --build --preset default

configure: deps
	@test -f $(BUILD_DIR)/build.ninja || cmake --preset default

deps:
	@scripts/install-deps

bench:
	@scripts/install-deps --bench
	@test -f build-bench/build.ninja || cmake --preset bench
	cmake --build --preset bench
	bench/run-all build-bench

# A Debian package in this folder: apt install ./rivo_*.deb
package: build
	cd $(BUILD_DIR) && cpack -G DEB
	cp $(BUILD_DIR)/rivo_*.deb .

# The fuzz targets in fuzz/: clang with ASan + UBSan, in build-fuzz/.
fuzz: deps
	@test -f build-fuzz/build.ninja || cmake --preset fuzz
	cmake --build --preset fuzz

# A short run of every fuzz target from its seeds.
fuzz-smoke: fuzz
	fuzz/run-all build-fuzz 20

clean:
	rm -rf $(BUILD_DIR) build-bench build-fuzz
