#!/usr/bin/env python3
"""Every registered test gives QtTest's watchdog its ctest time-out.

QtTest aborts a program whose one function (or data row) runs past QTEST_FUNCTION_TIMEOUT, 300 s
unless set. Rows that start four till processes pass that on a loaded machine, so each test is
registered with the watchdog set to the time-out ctest itself stops it at. A test registered
by hand (another locale, another environment) must keep it: this lists those that do not.
"""
import json
import subprocess
import sys

build_dir = sys.argv[1]
shown = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                       check=True, capture_output=True, text=True).stdout
faults = []
for test in json.loads(shown)["tests"]:
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    timeout = properties.get("TIMEOUT")
    environment = properties.get("ENVIRONMENT", [])
    watchdog = [e.split("=", 1)[1] for e in environment if e.startswith("QTEST_FUNCTION_TIMEOUT=")]
    if test["name"] == "test_registrations":
        continue
    if timeout is None:
        faults.append(f"{test['name']}: no time-out")
    elif watchdog != [str(int(float(timeout) * 1000))]:
        faults.append(f"{test['name']}: watchdog {watchdog or 'unset (300 s)'} against a time-out of {timeout} s")
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
