# Thin front end over CMake: `make run` starts the animation, `make test` runs every test.
BUILD ?= build
CMAKE_FLAGS ?=
CORES := $(shell nproc)
# Two more than the cores, as ninja runs: the process cases spend most of
# their time waiting. Each fuzz target takes a core for its time.
TEST_JOBS ?= $(shell echo $$(($(CORES) + 2)))
# CI sets it ON: a warning fails the normal build and the package's.
WARNINGS_AS_ERRORS ?= OFF
# The Debian package, built from debian/ by dpkg-buildpackage in a copy of
# the sources there, which leaves the .deb and .changes beside that copy.
PACKAGE_BUILD ?= build-package
BENCH_BUILD ?= build-bench
# The fuzz targets of fuzz/, built by clang with libFuzzer; each runs for
# FUZZ_SECONDS in `make fuzz`, for FUZZ_TEST_SECONDS in `make test`.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TEST_SECONDS ?= 10
PREFIX ?= /usr/local
DESTDIR ?=

# The configuration of each build folder.
flags.$(BUILD) = -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WARNINGS_AS_ERRORS) $(CMAKE_FLAGS)
flags.$(BENCH_BUILD) = -DCMAKE_BUILD_TYPE=Release -DRUMO_BUILD_TESTS=OFF -DRUMO_BUILD_BENCHMARKS=ON
flags.$(FUZZ_BUILD) = -DCMAKE_CXX_COMPILER=clang++ -DRUMO_BUILD_TESTS=OFF -DRUMO_BUILD_FUZZERS=ON

# The tiers of the tests, each the ctest labels of its cases (CMakeLists.txt
# gives each executable of cases its label): the normal build's, which `make
# check` runs, and with them the sanitizer tier's, the in-memory and process
# cases again against the library and the program built with
# AddressSanitizer and UndefinedBehaviorSanitizer. The fuzz targets are a
# tier of their own folder.
CHECK_LABELS = unit process package desktop
TEST_LABELS = $(CHECK_LABELS) sanitize
empty =
labels = '^($(subst $(empty) $(empty),|,$(strip $(1))))$$'
ctest = ctest --output-on-failure --no-tests=error

.PHONY: all run unit check tests-found test sweep fuzz install package package-needs upstream-check bench picture streams clean FORCE

all: $(BUILD)/build.ninja
	cmake --build $(BUILD)

run: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target rumo
	$(BUILD)/rumo $(ARGS)

# GoogleTest is looked for whenever a build folder is configured, and rumo
# builds without it. A folder configured while it was missing is configured
# again, since it may have been installed since; the tests stop here while it
# is still missing.
tests-found: $(BUILD)/build.ninja
	@test ! -e $(BUILD)/tests-missing || cmake $(BUILD) >/dev/null
	@test ! -e $(BUILD)/tests-missing || { cat $(BUILD)/tests-missing >&2; exit 1; }

# The in-memory cases alone, for the edit-build-test loop.
unit: tests-found
	cmake --build $(BUILD) --target rumo_unit_tests
	$(BUILD)/rumo_unit_tests --gtest_brief=1

# The normal build and every case of it, those that start processes too: no
# package, sanitizers or fuzzing; the cases of a built package are skipped.
check: tests-found all
	cd $(BUILD) && $(ctest) -j $(TEST_JOBS) -L $(call labels,$(CHECK_LABELS))

# The package tests look for the package in RUMO_PACKAGE_BUILD.
with_package = RUMO_PACKAGE_BUILD='$(abspath $(PACKAGE_BUILD))'

# Every tier.
test: tests-found all $(PACKAGE_BUILD)/built-from $(FUZZ_BUILD)/build.ninja
	cmake --build $(BUILD) --target rumo_sanitize_tier
	cmake --build $(FUZZ_BUILD)
	cd $(BUILD) && $(with_package) $(ctest) -j $(TEST_JOBS) -L $(call labels,$(TEST_LABELS))
	cd $(FUZZ_BUILD) && FUZZ_SECONDS=$(FUZZ_TEST_SECONDS) $(ctest) -j $(CORES) -L fuzz

# The normal build's cases and the package's with rumo's clock moved by
# libfaketime to five seconds before the new year in UTC as they start, where
# a case has not pinned it: in UTC in the caller's locale, then in Tokyo,
# where it is 1 January, in EUC-JP. tests/sweep runs them in any other zone,
# locale or time.
sweep_run = $(with_package) tests/sweep $(1) $(BUILD) -j $(TEST_JOBS) -L $(call labels,$(CHECK_LABELS))
sweep: tests-found all $(PACKAGE_BUILD)/built-from
	$(call sweep_run,--zone UTC)
	$(call sweep_run,--zone Asia/Tokyo --locale ja_JP.eucJP)

fuzz: $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD)
	cd $(FUZZ_BUILD) && FUZZ_SECONDS=$(FUZZ_SECONDS) $(ctest) -j $(CORES) -L fuzz

install: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target rumo rumo_docs
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)'

# The copy holds the files git tracks as they are in the work tree: local
# edits go in, new files once added to the index, and nothing else (build
# folders, notes). The upstream tarball, which the source package is made
# from with debian/ beside it, is the same files without debian/. Each build
# starts afresh, as a distribution's would.
package_sources = $(PACKAGE_BUILD)/rumo
upstream_version = $(shell dpkg-parsechangelog -SVersion | sed 's/-[^-]*$$//')
# The commit of the work tree's tracked files, HEAD's when none is changed.
work_tree = commit=$$(git stash create) && commit=$${commit:-HEAD}
package: package-needs
	rm -rf '$(PACKAGE_BUILD)'
	mkdir -p '$(PACKAGE_BUILD)'
	$(work_tree) && \
	  git archive --prefix=rumo/ "$$commit" | tar -x -C '$(PACKAGE_BUILD)' && \
	  git archive --prefix=rumo-$(upstream_version)/ "$$commit" ':!debian' | xz >'$(PACKAGE_BUILD)/rumo_$(upstream_version).orig.tar.xz'
	cd '$(package_sources)' && DEB_CXXFLAGS_APPEND='$(if $(filter ON,$(WARNINGS_AS_ERRORS)),-Werror)' \
	  dpkg-buildpackage -us -uc -J$(CORES)

# What `make package` needs, looked for before it touches anything: Debian's
# dpkg-dev, whose tools read debian/changelog and build the package, and a
# git clone, whose tracked files it copies. It names each one missing.
package-needs:
	@missing=; \
	  command -v dpkg-buildpackage >/dev/null && command -v dpkg-parsechangelog >/dev/null || \
	    missing="$$missing  Debian's dpkg-dev, which builds it: apt-get install dpkg-dev\n"; \
	  if ! command -v git >/dev/null; then missing="$$missing  Debian's git: apt-get install git\n"; \
	  elif [ "$$(git rev-parse --show-toplevel 2>/dev/null)" != '$(CURDIR)' ]; then \
	    missing="$$missing  a git clone of rumo, whose tracked files it copies: $(CURDIR) is none\n"; fi; \
	  [ -z "$$missing" ] || { printf 'make package needs:\n%b' "$$missing" >&2; exit 1; }

# The upstream tarball as a user of a release meets it, unpacked alone in
# PACKAGE_BUILD/upstream, with neither git nor debian/: it builds, passes
# `make check` and installs below a folder of its own, and `checked` records
# that it did. Its build folder goes once it has passed.
upstream = $(PACKAGE_BUILD)/upstream
# Each run its own, as a user types it: the variables of one, DESTDIR's
# included, reach neither the other nor the cases.
upstream_make = env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL $(MAKE)
upstream-check:
	rm -rf '$(upstream)'
	mkdir -p '$(upstream)'
	tar -xJf '$(PACKAGE_BUILD)'/rumo_*.orig.tar.xz -C '$(upstream)'
	cd '$(upstream)'/rumo-* && $(upstream_make) check WARNINGS_AS_ERRORS=$(WARNINGS_AS_ERRORS) && \
	  $(upstream_make) install PREFIX=/usr DESTDIR='$(abspath $(upstream))/installed' && \
	  rm -rf build
	touch '$(upstream)/checked'

# What the package in PACKAGE_BUILD was built from: the tree of the files it
# copies, and what else reaches its bytes. `make test` builds the package
# and checks its upstream tarball again only when that has changed. It
# builds the package without its in-memory tests, which a case runs in the
# second build that must give the same bytes. The record is moved into place
# on a line of its own: `make -n` runs a line that runs make, to show what
# that make would do, and only prints the others; a record made under it
# would have the next `make test` take a package it never built for built.
package_inputs = $(work_tree) && git rev-parse "$$commit^{tree}" && \
  echo 'WARNINGS_AS_ERRORS=$(WARNINGS_AS_ERRORS) SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) DEB_BUILD_OPTIONS=$(DEB_BUILD_OPTIONS)'
$(PACKAGE_BUILD)/built-from: FORCE
	@rm -f $@.new && inputs=$$($(package_inputs)) && { printf '%s\n' "$$inputs" | cmp -s - $@ || \
	  { $(MAKE) --no-print-directory package DEB_BUILD_OPTIONS='$(strip $(DEB_BUILD_OPTIONS) nocheck)' && \
	    $(MAKE) --no-print-directory upstream-check && \
	    mkdir -p $(@D) && printf '%s\n' "$$inputs" >$@.new; }; }
	@! test -e $@.new || mv $@.new $@

# Benchmarks: an optimised build of its own, then every measurement in one
# table, printed alone; what the build and the benchmark library say goes
# to the log that the table's last line names.
bench:
	@mkdir -p $(BENCH_BUILD)
	@echo "Building $(BENCH_BUILD) and measuring, about three minutes..."
	@{ $(MAKE) --no-print-directory $(BENCH_BUILD)/build.ninja && cmake --build $(BENCH_BUILD); } \
	  >$(BENCH_BUILD)/benchmarks.log 2>&1 \
	  || { tail -n 30 $(BENCH_BUILD)/benchmarks.log; echo "The build failed: $(BENCH_BUILD)/benchmarks.log"; exit 1; }
	@bench/run_benchmarks $(BENCH_BUILD) $(BENCH_BUILD)/benchmarks.log

# The streams of tests/streams recorded again from the built rumo: only for a
# deliberate change of what rumo writes, committed with that change.
streams: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target rumo_process_tests
	RUMO_RECORD_STREAMS=1 $(BUILD)/rumo_process_tests --gtest_filter='*RecordedStreams.*ProjectsRecording*' --gtest_brief=1

# The animated picture of the README, recorded from the real program; not part of the tests.
picture:
	doc/make-picture

clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) build-picture

# A build folder is configured again whenever its flags differ from those it
# was configured with, which its configure-flags file holds.
quoted = '$(subst ','\'',$(strip $(1)))'
%/configure-flags: FORCE
	@mkdir -p $*
	@printf '%s\n' $(call quoted,$(flags.$*)) | cmp -s - $@ || printf '%s\n' $(call quoted,$(flags.$*)) >$@

%/build.ninja: %/configure-flags
	cmake -S . -B $* -G Ninja $(flags.$*)
	@touch $@

.PRECIOUS: %/configure-flags %/build.ninja
