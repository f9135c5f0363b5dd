#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Home Assistant's templates of the bridge's discovery, rendered with
# jinja2 as Home Assistant renders them, for a state with a forecast and
# one without. Without a forecast every forecast sensor is unavailable and
# its number renders "None", which Home Assistant takes as unknown; no
# template renders a text a date sensor would refuse with a warning.
# Arguments: a file of "topic config" lines as mosquitto_sub -v writes them.
import datetime
import json
import sys

try:
    import jinja2
except ImportError:
    print("python3-jinja2 is missing")
    sys.exit(77)

with_forecast = {"liter": 16328.1, "prozent": 83.2, "hoehe_cm": 155.0, "messwert_cm": 57.0,
                 "zeit": "2026-12-26T08:00:00+01:00", "behalten": False, "bestellen_bis": "2027-11-14",
                 "bestellmenge_l": 15700.0, "datum": "2027-11-28", "tage": 338,
                 "kalibrierung_abweichung_prozent": 2.14, "kalibrierung_lieferungen": 3}
without = dict(with_forecast, bestellen_bis=None, bestellmenge_l=None, datum=None, tage=None,
               kalibrierung_abweichung_prozent=None, kalibrierung_lieferungen=0)

environment = jinja2.Environment(undefined=jinja2.StrictUndefined)
configs = [json.loads(line.split(" ", 1)[1]) for line in open(sys.argv[1], encoding="utf-8") if line.strip()]
assert len(configs) == 7, len(configs)
assert any("json_attributes_template" in config for config in configs)
failures = []
for config in configs:
    value = environment.from_string(config["value_template"])
    if "json_attributes_template" in config:
        attributes = environment.from_string(config["json_attributes_template"])
        for state in (with_forecast, without):
            shown = json.loads(attributes.render(value_json=state))
            if shown.get("kalibrierung_abweichung_prozent") != state["kalibrierung_abweichung_prozent"]:
                failures.append(f"{config['name']}: attributes {shown!r}")
    on_state = [a for a in config["availability"] if a["topic"] == config["state_topic"]]
    for state in (with_forecast, without):
        shown = value.render(value_json=state)
        available = all(environment.from_string(a["value_template"]).render(value_json=state) == a["payload_available"]
                        for a in on_state)
        if not available:
            if shown not in ("None",):
                failures.append(f"{config['name']}: unavailable, yet renders {shown!r}")
            continue
        if config.get("device_class") == "date":
            try:
                datetime.date.fromisoformat(shown)
            except ValueError:
                failures.append(f"{config['name']}: {shown!r} is no date")
        else:
            try:
                float(shown)
            except ValueError:
                failures.append(f"{config['name']}: {shown!r} is no number")
    if not on_state and config.get("state_class") != "measurement":
        failures.append(f"{config['name']}: a forecast's sensor without availability on the state")
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
