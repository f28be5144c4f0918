#!/usr/bin/env python3
"""Prints the station's cycle as one table from bench_station JSON files: loopback and through
the latency proxy, and, given a second folder, the figures before beside the ones after; then,
when their files are there, the many stations on one server (bench_stations.json) and the
station's start through the host (bench_startup.json) and the traceability backlog drained
(bench_drain.json).
    table.py RESULTS_DIR [BEFORE_DIR]"""
import json
import os
import sys


def load(folder, name):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        return {b["name"]: b for b in json.load(f)["benchmarks"]}


def cell(runs, bench, key, fmt="{:.1f}"):
    b = runs.get(bench)
    if not b or key not in b:
        return "—"
    return fmt.format(b[key])


ROWS = [
    # (label, benchmark, p50 key, p99 key)
    ("Recording, stable text → committed, whole day", "BM_Gravacao/queue_animals:0/iterations:240/manual_time", "confirmed_p50_ms", "confirmed_p99_ms"),
    ("Recording, stable text → grids reopened, whole day", "BM_Gravacao/queue_animals:0/iterations:240/manual_time", "recording_p50_ms", "recording_p99_ms"),
    ("Recording, stable text → grids reopened, 25 animals", "BM_Gravacao/queue_animals:25/iterations:240/manual_time", "recording_p50_ms", "recording_p99_ms"),
    ("Refresh (queue, header, 7 summaries, lots), whole day", "BM_AtualizaProximaCarcaca/queue_animals:0/iterations:200", "refresh_p50_ms", "refresh_p99_ms"),
    ("Timer tick after a recording, whole day", "BM_TimerAposGravacao/queue_animals:0", "tick_p50_ms", "tick_p99_ms"),
]


def columns(folder):
    return load(folder, "bench_station.json"), load(folder, "bench_station_proxy.json")


def main():
    after = columns(sys.argv[1])
    before = columns(sys.argv[2]) if len(sys.argv) > 2 else None
    sets = ([("before", before)] if before else []) + [("after", after)]
    head = ["What"]
    for tag, _ in sets:
        head += [f"{tag} p50 / p99 ms", f"{tag} +0.5 ms proxy p50 / p99", f"{tag} round trips"]
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    for label, bench, p50, p99 in ROWS:
        row = [label]
        for _, (loop, proxy) in sets:
            row.append(cell(loop, bench, p50) + " / " + cell(loop, bench, p99))
            row.append(cell(proxy, bench, p50) + " / " + cell(proxy, bench, p99))
            row.append(cell(loop, bench, "round_trips"))
        print("| " + " | ".join(row) + " |")
    loop = after[0]
    day = loop.get("BM_Gravacao/queue_animals:0/iterations:240/manual_time", {}).get("recording_p99_ms")
    short = loop.get("BM_Gravacao/queue_animals:25/iterations:240/manual_time", {}).get("recording_p99_ms")
    fresh = load(sys.argv[1], "bench_station_empty_history.json")
    start = fresh.get("BM_Gravacao/queue_animals:25/iterations:240/manual_time", {})
    if day and short:
        print(f"\nGrowth (p99 whole day ÷ p99 25 animals, same history): {day / short:.2f}")
    if day and start.get("recording_p99_ms"):
        print(f"Growth (p99 whole day, a year of history ÷ p99 25 animals, no history: "
              f"{start['recording_p50_ms']:.1f} / {start['recording_p99_ms']:.1f} ms): {day / start['recording_p99_ms']:.2f}")
    stations(sys.argv[1])
    startup(sys.argv[1])
    drain(sys.argv[1])


def heading(cells):
    print("\n| " + " | ".join(cells) + " |")
    print("|" + "---|" * len(cells))


def drain(folder):
    runs = load(folder, "bench_drain.json")
    if not runs:
        return
    heading(["Traceability backlog drained", "messages", "round trip ms", "drain s", "messages / s", "requests / message",
             "logins", "connections", "backlog told"])
    for name, b in runs.items():
        print(f"| {name.split('/')[0]} | {b['messages']:.0f} | {b['rtt_ms']:.0f} | {b['drain_s']:.1f} | {b['msgs_per_s']:.1f} "
              f"| {b['requests_per_msg']:.2f} | {b['logins']:.0f} | {b['connections']:.0f} | {b['backlog_told']:.0f} |")


def stations(folder):
    runs = load(folder, "bench_stations.json")
    if not runs:
        return
    heading(["Stations on one server", "committed p50 / p99 ms", "whole recording p50 / p99 ms", "recordings", "failures told",
             "server CPU ms per recording"])
    p99 = {}
    for name, b in sorted(runs.items(), key=lambda kv: int(kv[0].split("stations:")[1].split("/")[0])):
        n = int(name.split("stations:")[1].split("/")[0])
        p99[n] = b["recording_p99_ms"]
        print(f"| {n} | {b['confirmed_p50_ms']:.1f} / {b['confirmed_p99_ms']:.1f} | {b['recording_p50_ms']:.1f} / "
              f"{b['recording_p99_ms']:.1f} | {b['recordings']:.0f} | {b['failures']:.0f} | {b['server_cpu_ms_per_recording']:.1f} |")
    if 1 in p99 and 16 in p99 and p99[1]:
        print(f"\n16 stations ÷ 1 station, whole recording p99: {p99[16] / p99[1]:.2f}")


def startup(folder):
    runs = load(folder, "bench_startup.json")
    for name, b in runs.items():
        print(f"\nStation's start ({b['iterations']} host starts): window {b['window_p50_ms']:.0f} / {b['window_p95_ms']:.0f} ms, "
              f"live weight {b['live_weight_p50_ms']:.0f} / {b['live_weight_p95_ms']:.0f} ms (p50 / p95)")


if __name__ == "__main__":
    main()
