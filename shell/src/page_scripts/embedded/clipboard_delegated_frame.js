// The program's world in every frame of another origin than the top-level document's (%1: the
// report's mark): one that the permissions policy lets read says so.
(function () {
'use strict';
const ancestors = location.ancestorOrigins;
if (window === window.top || !ancestors || location.origin === ancestors[ancestors.length - 1]) return;
const policy = document.featurePolicy;
if (policy && !policy.allowsFeature('clipboard-read')) return;
console.info('%1');
})();
