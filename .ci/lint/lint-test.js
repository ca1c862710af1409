// The lint against faults.yaml and faults-inherited.yaml beside it: each fault named at the line that plants it,
// by the kind that line names, and nothing else; so a fault reported a line early or
// late, or a rule that stops working, fails here.
//
//   node lint-test.js
const { readFileSync } = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");

// The fixtures, linted together, as the workflows are: one may call another.
const fixtures = ["faults.yaml", "faults-inherited.yaml"].map((name) => path.join(__dirname, name));
const wanted = new Set();
for (const fixture of fixtures) {
  readFileSync(fixture, "utf8")
    .split("\n")
    .forEach((line, i) => {
      const planted = line.match(/# fault: (\S+)$/);
      if (planted) wanted.add(`${path.basename(fixture)}:${i + 1} ${planted[1]}`);
    });
}
const lint = spawnSync(process.execPath, [path.join(__dirname, "lint.js"), ...fixtures], { encoding: "utf8" });
const got = new Set();
for (const line of lint.stdout.split("\n")) {
  const found = line.match(/^(.*?):(\d+):\d+: .* \[([a-z-]+)\]$/);
  if (found) got.add(`${path.basename(found[1])}:${found[2]} ${found[3]}`);
}
const missed = [...wanted].filter((f) => !got.has(f));
const extra = [...got].filter((f) => !wanted.has(f));
for (const f of missed) console.log(f.replace(" ", ": no fault of kind "));
for (const f of extra) console.log(`${f.replace(" ", ": a fault of kind ")}, none planted`);
if (lint.status !== 1) console.log(`lint.js exited ${lint.status}, not 1:\n${lint.stdout}${lint.stderr}`);
const failed = missed.length + extra.length > 0 || lint.status !== 1;
console.log(failed ? "the lint's own test failed" : `the lint finds the ${wanted.size} planted faults where they are`);
process.exitCode = failed ? 1 : 0;
