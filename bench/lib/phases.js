'use strict';
// Where a start-up's time goes: the moments from exec to the site page painted, from three
// sources that share one clock (CLOCK_MONOTONIC, in milliseconds): the engine's trace (its
// timestamps are that clock's microseconds), the demo site's own record of connections and
// requests, and the pages' timelines converted to it.

// The phases in order; `local` ones exist only where a splash page comes first.
const PHASES = [
  { key: 'splashNavigationStart', name: 'splash navigation start', local: true },
  { key: 'checkSiteCall', name: 'check_site called', local: true },
  { key: 'checkConnect', name: "the check's TCP connect reaches the site", local: true },
  { key: 'answer', name: 'both calls answered', local: true },
  { key: 'siteNavigationStart', name: 'site navigation start' },
  { key: 'siteRequest', name: 'site request reaches the site' },
  { key: 'loaded', name: 'site page loaded' },
  { key: 'painted', name: 'site page painted' },
];

// The bridge's DOM events in the splash page, by their type (see window_shell/bridge.cpp).
const CALL_EVENT = 'ludora-bridge-call';
const ANSWER_EVENT = 'ludora-bridge-answer';

function dispatches(events, type) {
  return events
    .filter((e) => e.name === 'EventDispatch' && e.args && e.args.data && e.args.data.type === type)
    .map((e) => e.ts / 1000)
    .sort((a, b) => a - b);
}

// Milliseconds after exec of each phase; null where the sources did not see it.
//   t0: exec; splash: the first local document's time origin (null without a splash page);
//   site: { origin, load, fcp } of the site page; events: trace events; site server records:
//   requests [{ at, path }] and connections [{ at, requests }].
function phasesOf({ t0, splash, site, events, requests, connections }) {
  const after = (v) => (v === null || v === undefined ? null : v - t0);
  const siteStart = site.origin;
  // The splash page calls site_url, then check_site; the answers come back in any order, and
  // the page goes on once both are in: the last answer before the site's navigation starts.
  const calls = dispatches(events, CALL_EVENT).filter((t) => t < siteStart);
  const answers = dispatches(events, ANSWER_EVENT).filter((t) => t < siteStart);
  const pageRequest = requests.filter((r) => r.path === '/').map((r) => r.at).sort((a, b) => a - b)[0];
  // A reachability check opens a connection and closes it without a request.
  const checks = connections.filter((c) => c.requests === 0 && c.at < (pageRequest ?? Infinity)).map((c) => c.at);
  return {
    splashNavigationStart: splash === null ? null : after(splash),
    checkSiteCall: splash === null || calls.length < 2 ? null : after(calls[1]),
    checkConnect: splash === null || !checks.length ? null : after(Math.min(...checks)),
    answer: splash === null || answers.length < 2 ? null : after(answers[answers.length - 1]),
    siteNavigationStart: after(siteStart),
    siteRequest: after(pageRequest),
    loaded: after(site.origin + site.load),
    painted: after(site.origin + site.fcp),
  };
}

module.exports = { PHASES, phasesOf };
