# The two commands of the README: `make run` and `make test`.
BUILD_DIR := build

.PHONY: run test build deps configure bench package clean

run: build
	$(BUILD_DIR)/src/app/rivo

test: build
	ctest --preset default

build: configure
	cmake --build --preset default

configure: deps
	@test -f $(BUILD_DIR)/build.ninja || cmake --preset default

deps:
	@scripts/install-deps

bench: deps
	@test -f build-bench/build.ninja || cmake --preset bench
	cmake --build --preset bench
	bench/run-all build-bench

# A Debian package in this folder: apt install ./rivo_*.deb
package: build
	cd $(BUILD_DIR) && cpack -G DEB
	cp $(BUILD_DIR)/rivo_*.deb .

clean:
	rm -rf $(BUILD_DIR) build-bench
