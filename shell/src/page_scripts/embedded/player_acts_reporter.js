// The program's world of every frame (%1: the reports' mark): the player's presses and the
// frame's print(), with the frame's own origin.
(function () {
'use strict';
const REPORT = '%1';
const report = function (what) { console.info(REPORT + ' ' + what + ' ' + location.origin); };
const pressed = function (event) {
  if (event.isTrusted && event.key !== 'Escape') report('press');
};
addEventListener('pointerdown', pressed, true);
addEventListener('keydown', pressed, true);
addEventListener('beforeprint', function () { report('print'); }, true);
})();
