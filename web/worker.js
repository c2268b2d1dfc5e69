// SPDX-License-Identifier: MIT
// The engine in a worker of its own, so that a long run never stops the page: the page
// cancels a run by ending this worker and starting another.
//   in:  {type: "run", id, inputs} | {type: "csv", id, inputs}
//   out: {type: "ready", tables} | {type: "failed", message} |
//        {type: "progress", id, t} | {type: "run", id, result} | {type: "csv", id, result}
import createEngine from "./engine.mjs";

let engine = null;
let pending = [];

function handle(message) {
  const { type, id, inputs } = message;
  if (type === "run") {
    const result = engine.run(inputs, (t) => postMessage({ type: "progress", id, t }));
    // The columns' buffers move to the page, not copied.
    const moved = result.columns ? Object.values(result.columns).map((c) => c.buffer) : [];
    if (result.contacts) moved.push(result.contacts.buffer, result.apexes.buffer);
    postMessage({ type: "run", id, result }, moved);
  } else if (type === "csv") {
    postMessage({ type: "csv", id, result: engine.run_csv(inputs) });
  } else if (type === "study") {
    postMessage({ type: "study", id, result: engine.study() });
  }
}

onmessage = (event) => {
  if (engine) handle(event.data);
  else pending.push(event.data);
};

createEngine({ print: () => {}, printErr: () => {} }).then(
  (made) => {
    engine = made;
    postMessage({
      type: "ready",
      tables: {
        parameters: engine.parameters(),
        schemes: engine.schemes(),
        treatments: engine.treatments(),
        columns: engine.columns(),
      },
    });
    for (const message of pending) handle(message);
    pending = [];
  },
  (error) => postMessage({ type: "failed", message: String(error && error.message ? error.message : error) }),
);
