import { useEffect } from 'react';
import { UpdateBanner } from './UpdateBanner';
import { useUpdater, type UseUpdaterResult } from './useUpdater';

/**
 * The frame's one updater and its banner, in their own chunk: a page with no update
 * transport (a plain browser, the demo without `update`) never fetches them. The frame
 * gets the handle for the settings card through `onChange`.
 */
export default function UpdaterHost({
  onChange,
}: {
  onChange: (updater: UseUpdaterResult | null) => void;
}) {
  const updater = useUpdater();
  useEffect(() => onChange(updater), [onChange, updater]);
  return <UpdateBanner updater={updater} />;
}
