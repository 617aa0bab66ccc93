// Wire vocabulary of the bridge. Keys are lower camel case except the three
// orchestrator-owned shapes (`ToolEvent`, `CallResult`, `DenialResult`).
// Lists the bridge may send as null are typed as plain lists; every reader in
// the client treats a null list as empty.

export * from './engine';
export * from './settings';
export * from './chat';
export * from './knowledge';
export * from './diagnostics';
export * from './projects';
export * from './flows';
export * from './coding';
